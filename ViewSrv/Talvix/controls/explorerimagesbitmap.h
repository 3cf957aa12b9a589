// Bitmap 137, the images of the symbol explorer's tree (explorerimages.py writes it).
#pragma once

extern const unsigned char g_ExplorerImagesBitmap[872];
