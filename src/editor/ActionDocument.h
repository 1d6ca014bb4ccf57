#pragma once
// The edit action document: the in-memory XML record of the edits made in one visit of the
// frame editor. Root element "Action"; one attribute-only element per edit, in recording
// order, each with an "Active" flag that Undo and Redo switch.
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

class TActionDocument {
 public:
  using TAttributes = QList<QPair<QString, QString>>;  // name, text - in writing order

  // Creates the document: declaration version "1.0", encoding "UTF-8", standalone "yes",
  // and the root element "Action". Drops any earlier content.
  void CreateActionDocument();

  void RecordCrop(int X, int Y, int Width, int Height);
  void RecordResize(int Width, int Height);
  // The attributes of the Crop and Resize elements after Active, in writing order.
  static TAttributes CropAttributes(int X, int Y, int Width, int Height);
  static TAttributes ResizeAttributes(int Width, int Height);
  // The watermark actions (TextWM, ImgWM) are appended by the watermark tools, to
  // Document() or through AppendAction.

  // Appends one element named Name with Active = "yes" followed by attrs. Inactive (undone)
  // actions at the end of the document are removed first, as the history drops its redo
  // pictures when a new edit is made, so the document keeps matching the picture.
  QDomElement AppendAction(const QString& Name, const TAttributes& attrs);

  // Undo: the last element that is active becomes inactive. False when there is none.
  bool DeactivateLastAction();
  // Redo: from the end, the first inactive element that is the first one or follows an
  // active one becomes active. False when there is none.
  bool ReactivateNextAction();
  int ActiveActionCount() const;
  // Removes every inactive action that has an active one after it: the actions undone
  // before a new edit was recorded. AppendAction does it; the editor calls it again after
  // every completed edit, whoever appended the element.
  void PruneUndoneActions();

  // The document and its root element ("Action"); null before CreateActionDocument.
  QDomDocument& Document() { return FDoc; }
  const QDomDocument& Document() const { return FDoc; }
  QDomElement Root() const;
  // The action elements in document order.
  QList<QDomElement> Actions() const;

  // The document as text: the declaration, then the elements one per line, indented by 2,
  // attributes in recording order (the attribute order of the tables of each action).
  QString ToText() const;

  // Value forms.
  static QString FlagText(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
  static QString BoolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
  static QString IntText(int64_t v) { return QString::number(v); }
  // A 32-bit ARGB colour as a signed 32-bit decimal (alpha >= 128 gives a negative number).
  static QString ColorText(uint32_t argb) { return QString::number(int32_t(argb)); }
  // Readers: an integer (0 when not a number), a Boolean ("true", case-insensitive), and a
  // colour read as a 64-bit integer of which the low 32 bits are the ARGB value.
  static int ReadInt(const QDomElement& e, const QString& name);
  static bool ReadBool(const QDomElement& e, const QString& name);
  static uint32_t ReadColor(const QDomElement& e, const QString& name);
  static bool IsActive(const QDomElement& e) { return e.attribute(QStringLiteral("Active")) == QStringLiteral("yes"); }

 private:
  void removeInactiveTail();
  QDomDocument FDoc;
  // Attribute order per element name, kept because the DOM does not keep it.
  QHash<QString, QStringList> FOrder;
};
