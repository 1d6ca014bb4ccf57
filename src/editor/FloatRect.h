#pragma once
// Floating-point rectangles of the layered image view and the drag states of its rubber bands.

// A rectangle in view coordinates: edges, not position and size.
struct TFloatRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  bool operator==(const TFloatRect&) const = default;
};

// What a drag on a rubber band does: move it (inside) or pull one of its eight handles.
enum class TRBDragState { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
