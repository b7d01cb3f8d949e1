#pragma once

#include <QPixmap>

// The wizard's own artwork, drawn from the SVG files built into the program.
QPixmap wizard_icon(int size = 256);
// The tall picture of the welcome and finish pages.
QPixmap wizard_watermark();
// The logo in the header of the other pages.
QPixmap wizard_header();
