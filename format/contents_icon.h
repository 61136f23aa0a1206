// The icon beside the link to the table of contents of a collection's
// export: a GIF of 16 x 16 pixels, as base64 text.
#pragma once

inline constexpr char kContentsIconGif[] =
    "R0lGODlhEAAQAIEAAP///y6LVwAAAAAAACwAAAAAEAAQAAACkQQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgSIMGDChAkDAgSI"
    "MGDChAkDAgQIECBAgAABAgQIECBAgAABAgSIMGDChAkDAgSIMGDChAkDAgQIECBAgAABAgQIECBAgAABAgSIMGDChAkDAgSIMGDC"
    "hAkDAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgUAOw==";
