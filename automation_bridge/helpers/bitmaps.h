#pragma once

#include <windows.h>

#include <ocidl.h>

#include "automation_bridge/base/com_ptr.h"
#include "automation_bridge/helpers/image_pixels.h"
#include "host/windows_handle.h"

// Lingo images to and from GDI bitmaps and OLE pictures. Palettes are not carried over.

// With `release`, a device-dependent bitmap is deleted once it is known to be one; a DIB section
// stays, since its maker holds a pointer into it.
void HBitmapToImage(const CImageService& images, HBITMAP bitmap, bool release, CValueHolder& image);
// Empty when the host or GDI will not.
OwnedBitmap ImageToHBitmap(const CImageService& images, const HostValue& image);

// Makes no image of a picture that is less than a pixel wide or high.
void PictureToImage(const CImageService& images, const ComPtr<IPicture>& picture,
                    CValueHolder& image);
// A picture asked for as IDispatch or as IPictureDisp. Empty when none can be made.
template <class Picture>
ComPtr<Picture> ImageToPicture(const CImageService& images, const HostValue& image);
