/*
 * Records edits as child elements of one XML root and writes them out as text. The Active flags
 * act as the undo position: undo clears the last "yes", redo sets the first "no" after the active
 * ones, and a new edit drops the undone elements at the end. The DOM does not keep attribute
 * order, so AppendAction notes it for each element name and ToText writes by it.
 */
#include "editor/ActionDocument.h"

#include <QXmlStreamWriter>

namespace {
const QString kActive = QStringLiteral("Active");
const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// The attribute order of the four actions, for elements appended straight to the DOM.
QStringList knownOrder(const QString& name) {
  // Used by ToText when no order was noted for the name, as for elements added through Document().
  if (name == QStringLiteral("Crop")) return {kActive, "X", "Y", "Width", "Height"};
  if (name == QStringLiteral("Resize")) return {kActive, "Width", "Height"};
  if (name == QStringLiteral("TextWM"))
    return {kActive, "Text", "FontName", "Bold", "Italic", "UnderLine", "StrikeOut", "FontSize", "FontColor", "Tile",
            "PosTL", "PosTM", "PosTR", "PosML", "PosMM", "PosMR", "PosBL", "PosBM", "PosBR"};
  if (name == QStringLiteral("ImgWM")) return {kActive, "X", "Y", "Width", "Height", "Alpha", "ImgWM"};
  return {kActive};
}
}  // namespace

void TActionDocument::CreateActionDocument() {
  FDoc = QDomDocument();
  // The noted orders belong to the old content; the first element of each name in the new document
  // sets them afresh.
  FOrder.clear();
  FDoc.appendChild(FDoc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"")));
  FDoc.appendChild(FDoc.createElement(QStringLiteral("Action")));
}

QDomElement TActionDocument::Root() const { return FDoc.documentElement(); }

QList<QDomElement> TActionDocument::Actions() const {
  QList<QDomElement> out;
  for (QDomElement e = Root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) out.append(e);
  return out;
}

void TActionDocument::removeInactiveTail() {
  QDomElement root = Root();
  for (QDomElement e = root.lastChildElement(); !e.isNull();) {
    if (IsActive(e)) break;
    // The sibling is fetched before the removal, because a removed node no longer has siblings to
    // step to.
    QDomElement prev = e.previousSiblingElement();
    root.removeChild(e);
    e = prev;
  }
}

QDomElement TActionDocument::AppendAction(const QString& Name, const TAttributes& attrs) {
  if (FDoc.isNull() || Root().isNull()) CreateActionDocument();
  // With Crop active and Resize undone, a new Crop removes the Resize here, so a later redo cannot
  // bring it back after the new edit.
  removeInactiveTail();
  QDomElement e = FDoc.createElement(Name);
  QStringList order{kActive};
  e.setAttribute(kActive, kYes);
  for (const auto& [name, value] : attrs) {
    e.setAttribute(name, value);
    order.append(name);
  }
  // The first element of a name fixes the order for later ones; attributes that only later ones
  // have are written after these, sorted by name.
  if (!FOrder.contains(Name)) FOrder.insert(Name, order);
  Root().appendChild(e);
  return e;
}

TActionDocument::TAttributes TActionDocument::CropAttributes(int X, int Y, int Width, int Height) {
  return {{QStringLiteral("X"), IntText(X)},
          {QStringLiteral("Y"), IntText(Y)},
          {QStringLiteral("Width"), IntText(Width)},
          {QStringLiteral("Height"), IntText(Height)}};
}

TActionDocument::TAttributes TActionDocument::ResizeAttributes(int Width, int Height) {
  return {{QStringLiteral("Width"), IntText(Width)}, {QStringLiteral("Height"), IntText(Height)}};
}

void TActionDocument::RecordCrop(int X, int Y, int Width, int Height) {
  AppendAction(QStringLiteral("Crop"), CropAttributes(X, Y, Width, Height));
}

void TActionDocument::RecordResize(int Width, int Height) {
  AppendAction(QStringLiteral("Resize"), ResizeAttributes(Width, Height));
}

bool TActionDocument::DeactivateLastAction() {
  for (QDomElement e = Root().lastChildElement(); !e.isNull(); e = e.previousSiblingElement()) {
    if (IsActive(e)) {
      e.setAttribute(kActive, kNo);
      return true;
    }
  }
  return false;
}

bool TActionDocument::ReactivateNextAction() {
  for (QDomElement e = Root().lastChildElement(); !e.isNull(); e = e.previousSiblingElement()) {
    // Only an exact "no" can be redone. With the flags yes, no, no the last element is passed
    // over, since the one before it is inactive, and the second is switched on; so redo goes
    // forward in recording order.
    if (e.attribute(kActive) != kNo) continue;
    const QDomElement prev = e.previousSiblingElement();
    if (prev.isNull() || IsActive(prev)) {
      e.setAttribute(kActive, kYes);
      return true;
    }
  }
  return false;
}

// Walks from the end, so activeAfter tells whether an active element follows. Flags yes, no, yes,
// no lose the second element, while the last one stays for redo.
void TActionDocument::PruneUndoneActions() {
  QDomElement root = Root();
  bool activeAfter = false;
  for (QDomElement e = root.lastChildElement(); !e.isNull();) {
    QDomElement prev = e.previousSiblingElement();
    if (IsActive(e)) activeAfter = true;
    else if (activeAfter) root.removeChild(e);
    e = prev;
  }
}

int TActionDocument::ActiveActionCount() const {
  int n = 0;
  for (QDomElement e = Root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (IsActive(e)) ++n;
  return n;
}

int TActionDocument::ReadInt(const QDomElement& e, const QString& name) {
  bool ok = false;
  // A missing attribute reads as empty text, which is not a number and so gives 0.
  const int v = e.attribute(name).trimmed().toInt(&ok);
  return ok ? v : 0;
}

bool TActionDocument::ReadBool(const QDomElement& e, const QString& name) {
  return e.attribute(name).trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

uint32_t TActionDocument::ReadColor(const QDomElement& e, const QString& name) {
  bool ok = false;
  const qint64 v = e.attribute(name).trimmed().toLongLong(&ok);
  // Reading 64 bits and keeping the low 32 accepts both signed and unsigned forms: -16777216 and
  // 4278190080 both give 0xFF000000.
  return ok ? uint32_t(uint64_t(v) & 0xFFFFFFFFu) : 0u;
}

QString TActionDocument::ToText() const {
  const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  const QDomElement root = Root();
  if (root.isNull()) return declaration;
  QString out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartElement(root.tagName());
  for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    // The element is opened before its attributes because the writer adds each attribute to the
    // element begun last.
    w.writeEmptyElement(e.tagName());
    // Known names in recording order, then any others by name.
    QStringList names = FOrder.value(e.tagName(), knownOrder(e.tagName()));
    QStringList rest;
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
      const QString n = attrs.item(i).nodeName();
      if (!names.contains(n)) rest.append(n);
    }
    rest.sort();
    names += rest;
    for (const QString& n : names)
      if (e.hasAttribute(n)) w.writeAttribute(n, e.attribute(n));
  }
  w.writeEndElement();
  w.writeEndDocument();
  while (out.startsWith(QLatin1Char('\n'))) out.remove(0, 1);
  return declaration + out;
}
