#pragma once

#include "lightbar/Host.h"

#include <QCursor>
#include <QImage>

// Builds a two-colour cursor with a mask from an image of black, white and
// transparent pixels, the way monochrome cursors are made.
QCursor MonochromeCursor(const QImage& image, int hotX, int hotY);

// The two hand cursors, shown through the application-wide override cursor.
// Qt keeps override cursors on a stack, so this keeps at most one of ours on
// it and takes it off again when the override goes back to none.
class TCursorOverrides {
public:
    TCursorOverrides();
    ~TCursorOverrides();
    TCursorOverrides(const TCursorOverrides&) = delete;
    TCursorOverrides& operator=(const TCursorOverrides&) = delete;

    void Set(TCursorOverride cursor);
    TCursorOverride Current() const { return FCurrent; }

private:
    const QCursor& CursorOf(TCursorOverride cursor) const;

    QCursor FOpenHand;
    QCursor FClosedHand;
    TCursorOverride FCurrent = TCursorOverride::None;
};
