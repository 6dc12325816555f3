// The frame's Window menu arranges the children of its MDI area: Cascade, Tile and the
// minimized children lined up along the bottom.
#pragma once

#include <QMdiArea>

namespace rt::qt {

// Each child keeps its size and lies one title bar lower and further right than the one
// beneath it.
void CascadeChildren(QMdiArea& area);
// The children share the area in rows or columns, none covering another.
void TileChildren(QMdiArea& area);
// Minimized children line up along the bottom of the area.
void ArrangeIcons(QMdiArea& area);

}  // namespace rt::qt
