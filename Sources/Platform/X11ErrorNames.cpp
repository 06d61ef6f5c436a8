/*
 * Turns the numbers in an X error into readable names for failure messages. Core requests and
 * errors come from fixed tables keyed by opcode or code. For an extension, the major opcode and
 * first error number that the server assigned (held in X11ExtensionNumbers) select the extension
 * by name. Its tables are then keyed by minor opcode, or by the error's offset from the first
 * error. Any number missing from the tables is printed as a number, so every input yields some
 * text.
 */
#include "Platform/X11ErrorNames.hpp"

#include <algorithm>

namespace wraithly {

namespace {

// One protocol number and its name. Tables are searched linearly, so entries need no order, and a
// number left out simply falls back to its digits.
struct CodeName {
    std::uint16_t code;
    std::string_view name;
};

// The requests and errors of the core protocol and of the extensions the
// program uses, as their xcb headers number them.
constexpr CodeName coreRequests[] = {
    {1, "CreateWindow"},
    {2, "ChangeWindowAttributes"},
    {3, "GetWindowAttributes"},
    {4, "DestroyWindow"},
    {5, "DestroySubwindows"},
    {6, "ChangeSaveSet"},
    {7, "ReparentWindow"},
    {8, "MapWindow"},
    {9, "MapSubwindows"},
    {10, "UnmapWindow"},
    {11, "UnmapSubwindows"},
    {12, "ConfigureWindow"},
    {13, "CirculateWindow"},
    {14, "GetGeometry"},
    {15, "QueryTree"},
    {16, "InternAtom"},
    {17, "GetAtomName"},
    {18, "ChangeProperty"},
    {19, "DeleteProperty"},
    {20, "GetProperty"},
    {21, "ListProperties"},
    {22, "SetSelectionOwner"},
    {23, "GetSelectionOwner"},
    {24, "ConvertSelection"},
    {25, "SendEvent"},
    {26, "GrabPointer"},
    {27, "UngrabPointer"},
    {28, "GrabButton"},
    {29, "UngrabButton"},
    {30, "ChangeActivePointerGrab"},
    {31, "GrabKeyboard"},
    {32, "UngrabKeyboard"},
    {33, "GrabKey"},
    {34, "UngrabKey"},
    {35, "AllowEvents"},
    {36, "GrabServer"},
    {37, "UngrabServer"},
    {38, "QueryPointer"},
    {39, "GetMotionEvents"},
    {40, "TranslateCoordinates"},
    {41, "WarpPointer"},
    {42, "SetInputFocus"},
    {43, "GetInputFocus"},
    {44, "QueryKeymap"},
    {45, "OpenFont"},
    {46, "CloseFont"},
    {47, "QueryFont"},
    {48, "QueryTextExtents"},
    {49, "ListFonts"},
    {50, "ListFontsWithInfo"},
    {51, "SetFontPath"},
    {52, "GetFontPath"},
    {53, "CreatePixmap"},
    {54, "FreePixmap"},
    {55, "CreateGC"},
    {56, "ChangeGC"},
    {57, "CopyGC"},
    {58, "SetDashes"},
    {59, "SetClipRectangles"},
    {60, "FreeGC"},
    {61, "ClearArea"},
    {62, "CopyArea"},
    {63, "CopyPlane"},
    {64, "PolyPoint"},
    {65, "PolyLine"},
    {66, "PolySegment"},
    {67, "PolyRectangle"},
    {68, "PolyArc"},
    {69, "FillPoly"},
    {70, "PolyFillRectangle"},
    {71, "PolyFillArc"},
    {72, "PutImage"},
    {73, "GetImage"},
    {74, "PolyText8"},
    {75, "PolyText16"},
    {76, "ImageText8"},
    {77, "ImageText16"},
    {78, "CreateColormap"},
    {79, "FreeColormap"},
    {80, "CopyColormapAndFree"},
    {81, "InstallColormap"},
    {82, "UninstallColormap"},
    {83, "ListInstalledColormaps"},
    {84, "AllocColor"},
    {85, "AllocNamedColor"},
    {86, "AllocColorCells"},
    {87, "AllocColorPlanes"},
    {88, "FreeColors"},
    {89, "StoreColors"},
    {90, "StoreNamedColor"},
    {91, "QueryColors"},
    {92, "LookupColor"},
    {93, "CreateCursor"},
    {94, "CreateGlyphCursor"},
    {95, "FreeCursor"},
    {96, "RecolorCursor"},
    {97, "QueryBestSize"},
    {98, "QueryExtension"},
    {99, "ListExtensions"},
    {100, "ChangeKeyboardMapping"},
    {101, "GetKeyboardMapping"},
    {102, "ChangeKeyboardControl"},
    {103, "GetKeyboardControl"},
    {104, "Bell"},
    {105, "ChangePointerControl"},
    {106, "GetPointerControl"},
    {107, "SetScreenSaver"},
    {108, "GetScreenSaver"},
    {109, "ChangeHosts"},
    {110, "ListHosts"},
    {111, "SetAccessControl"},
    {112, "SetCloseDownMode"},
    {113, "KillClient"},
    {114, "RotateProperties"},
    {115, "ForceScreenSaver"},
    {116, "SetPointerMapping"},
    {117, "GetPointerMapping"},
    {118, "SetModifierMapping"},
    {119, "GetModifierMapping"},
    {127, "NoOperation"},
};
// Core error codes are looked up before any extension table, so these codes never reach an
// extension's names.
constexpr CodeName coreErrors[] = {
    {1, "BadRequest"},
    {2, "BadValue"},
    {3, "BadWindow"},
    {4, "BadPixmap"},
    {5, "BadAtom"},
    {6, "BadCursor"},
    {7, "BadFont"},
    {8, "BadMatch"},
    {9, "BadDrawable"},
    {10, "BadAccess"},
    {11, "BadAlloc"},
    {12, "BadColormap"},
    {13, "BadGContext"},
    {14, "BadIDChoice"},
    {15, "BadName"},
    {16, "BadLength"},
    {17, "BadImplementation"},
};
// RENDER's minor opcodes. Numbers not listed, such as 3 or 9, come out as "RENDER 3" or "RENDER
// 9".
constexpr CodeName renderRequests[] = {
    {0, "QueryVersion"},
    {1, "QueryPictFormats"},
    {2, "QueryPictIndexValues"},
    {4, "CreatePicture"},
    {5, "ChangePicture"},
    {6, "SetPictureClipRectangles"},
    {7, "FreePicture"},
    {8, "Composite"},
    {10, "Trapezoids"},
    {11, "Triangles"},
    {12, "TriStrip"},
    {13, "TriFan"},
    {17, "CreateGlyphSet"},
    {18, "ReferenceGlyphSet"},
    {19, "FreeGlyphSet"},
    {20, "AddGlyphs"},
    {22, "FreeGlyphs"},
    {23, "CompositeGlyphs8"},
    {24, "CompositeGlyphs16"},
    {25, "CompositeGlyphs32"},
    {26, "FillRectangles"},
    {27, "CreateCursor"},
    {28, "SetPictureTransform"},
    {29, "QueryFilters"},
    {30, "SetPictureFilter"},
    {31, "CreateAnimCursor"},
    {32, "AddTraps"},
    {33, "CreateSolidFill"},
    {34, "CreateLinearGradient"},
    {35, "CreateRadialGradient"},
    {36, "CreateConicalGradient"},
};
// Offsets from RENDER's first error: a code of firstError + 1 names BadPicture.
constexpr CodeName renderErrors[] = {
    {0, "BadPictFormat"}, {1, "BadPicture"}, {2, "BadPictOp"}, {3, "BadGlyphSet"}, {4, "BadGlyph"},
};
// SHAPE's entry below passes an empty error span, so its error codes always come out as "error N".
constexpr CodeName shapeRequests[] = {
    {0, "QueryVersion"}, {1, "Rectangles"},  {2, "Mask"},          {3, "Combine"},       {4, "Offset"},
    {5, "QueryExtents"}, {6, "SelectInput"}, {7, "InputSelected"}, {8, "GetRectangles"},
};
// MIT-SHM minor opcodes, 0 to 7 with no gaps.
constexpr CodeName sharedMemoryRequests[] = {
    {0, "QueryVersion"}, {1, "Attach"},       {2, "Detach"},   {3, "PutImage"},
    {4, "GetImage"},     {5, "CreatePixmap"}, {6, "AttachFd"}, {7, "CreateSegment"},
};
// A single entry at offset 0, so only MIT-SHM's firstError itself is named BadShmSeg.
constexpr CodeName sharedMemoryErrors[] = {
    {0, "BadShmSeg"},
};
// XFIXES minor opcodes, 0 to 34 with no gaps.
constexpr CodeName xfixesRequests[] = {
    {0, "QueryVersion"},
    {1, "ChangeSaveSet"},
    {2, "SelectSelectionInput"},
    {3, "SelectCursorInput"},
    {4, "GetCursorImage"},
    {5, "CreateRegion"},
    {6, "CreateRegionFromBitmap"},
    {7, "CreateRegionFromWindow"},
    {8, "CreateRegionFromGC"},
    {9, "CreateRegionFromPicture"},
    {10, "DestroyRegion"},
    {11, "SetRegion"},
    {12, "CopyRegion"},
    {13, "UnionRegion"},
    {14, "IntersectRegion"},
    {15, "SubtractRegion"},
    {16, "InvertRegion"},
    {17, "TranslateRegion"},
    {18, "RegionExtents"},
    {19, "FetchRegion"},
    {20, "SetGCClipRegion"},
    {21, "SetWindowShapeRegion"},
    {22, "SetPictureClipRegion"},
    {23, "SetCursorName"},
    {24, "GetCursorName"},
    {25, "GetCursorImageAndName"},
    {26, "ChangeCursor"},
    {27, "ChangeCursorByName"},
    {28, "ExpandRegion"},
    {29, "HideCursor"},
    {30, "ShowCursor"},
    {31, "CreatePointerBarrier"},
    {32, "DeletePointerBarrier"},
    {33, "SetClientDisconnectMode"},
    {34, "GetClientDisconnectMode"},
};
// Only offset 0 is named, as BadRegion.
constexpr CodeName xfixesErrors[] = {
    {0, "BadRegion"},
};
// This list starts at 1, so a minor opcode of 0 comes out as "XInputExtension 0".
constexpr CodeName xinputRequests[] = {
    {1, "GetExtensionVersion"},
    {2, "ListInputDevices"},
    {3, "OpenDevice"},
    {4, "CloseDevice"},
    {5, "SetDeviceMode"},
    {6, "SelectExtensionEvent"},
    {7, "GetSelectedExtensionEvents"},
    {8, "ChangeDeviceDontPropagateList"},
    {9, "GetDeviceDontPropagateList"},
    {10, "GetDeviceMotionEvents"},
    {11, "ChangeKeyboardDevice"},
    {12, "ChangePointerDevice"},
    {13, "GrabDevice"},
    {14, "UngrabDevice"},
    {15, "GrabDeviceKey"},
    {16, "UngrabDeviceKey"},
    {17, "GrabDeviceButton"},
    {18, "UngrabDeviceButton"},
    {19, "AllowDeviceEvents"},
    {20, "GetDeviceFocus"},
    {21, "SetDeviceFocus"},
    {22, "GetFeedbackControl"},
    {23, "ChangeFeedbackControl"},
    {24, "GetDeviceKeyMapping"},
    {25, "ChangeDeviceKeyMapping"},
    {26, "GetDeviceModifierMapping"},
    {27, "SetDeviceModifierMapping"},
    {28, "GetDeviceButtonMapping"},
    {29, "SetDeviceButtonMapping"},
    {30, "QueryDeviceState"},
    {31, "SendExtensionEvent"},
    {32, "DeviceBell"},
    {33, "SetDeviceValuators"},
    {34, "GetDeviceControl"},
    {35, "ChangeDeviceControl"},
    {36, "ListDeviceProperties"},
    {37, "ChangeDeviceProperty"},
    {38, "DeleteDeviceProperty"},
    {39, "GetDeviceProperty"},
    {40, "XIQueryPointer"},
    {41, "XIWarpPointer"},
    {42, "XIChangeCursor"},
    {43, "XIChangeHierarchy"},
    {44, "XISetClientPointer"},
    {45, "XIGetClientPointer"},
    {46, "XISelectEvents"},
    {47, "XIQueryVersion"},
    {48, "XIQueryDevice"},
    {49, "XISetFocus"},
    {50, "XIGetFocus"},
    {51, "XIGrabDevice"},
    {52, "XIUngrabDevice"},
    {53, "XIAllowEvents"},
    {54, "XIPassiveGrabDevice"},
    {55, "XIPassiveUngrabDevice"},
    {56, "XIListProperties"},
    {57, "XIChangeProperty"},
    {58, "XIDeleteProperty"},
    {59, "XIGetProperty"},
    {60, "XIGetSelectedEvents"},
    {61, "XIBarrierReleasePointer"},
};
// Offsets 0 to 4 from the extension's first error.
constexpr CodeName xinputErrors[] = {
    {0, "BadDevice"}, {1, "BadEvent"}, {2, "BadMode"}, {3, "DeviceBusy"}, {4, "BadClass"},
};
// X-Resource has request names only; its entry below passes no error table.
constexpr CodeName resourceRequests[] = {
    {0, "QueryVersion"},           {1, "QueryClients"},   {2, "QueryClientResources"},
    {3, "QueryClientPixmapBytes"}, {4, "QueryClientIds"}, {5, "QueryResourceBytes"},
};
// RANDR minor opcodes. Numbers not listed, such as 1 or 3, come out as numbers.
constexpr CodeName randrRequests[] = {
    {0, "QueryVersion"},
    {2, "SetScreenConfig"},
    {4, "SelectInput"},
    {5, "GetScreenInfo"},
    {6, "GetScreenSizeRange"},
    {7, "SetScreenSize"},
    {8, "GetScreenResources"},
    {9, "GetOutputInfo"},
    {10, "ListOutputProperties"},
    {11, "QueryOutputProperty"},
    {12, "ConfigureOutputProperty"},
    {13, "ChangeOutputProperty"},
    {14, "DeleteOutputProperty"},
    {15, "GetOutputProperty"},
    {16, "CreateMode"},
    {17, "DestroyMode"},
    {18, "AddOutputMode"},
    {19, "DeleteOutputMode"},
    {20, "GetCrtcInfo"},
    {21, "SetCrtcConfig"},
    {22, "GetCrtcGammaSize"},
    {23, "GetCrtcGamma"},
    {24, "SetCrtcGamma"},
    {25, "GetScreenResourcesCurrent"},
    {26, "SetCrtcTransform"},
    {27, "GetCrtcTransform"},
    {28, "GetPanning"},
    {29, "SetPanning"},
    {30, "SetOutputPrimary"},
    {31, "GetOutputPrimary"},
    {32, "GetProviders"},
    {33, "GetProviderInfo"},
    {34, "SetProviderOffloadSink"},
    {35, "SetProviderOutputSource"},
    {36, "ListProviderProperties"},
    {37, "QueryProviderProperty"},
    {38, "ConfigureProviderProperty"},
    {39, "ChangeProviderProperty"},
    {40, "DeleteProviderProperty"},
    {41, "GetProviderProperty"},
    {42, "GetMonitors"},
    {43, "SetMonitor"},
    {44, "DeleteMonitor"},
    {45, "CreateLease"},
    {46, "FreeLease"},
};
// Offsets 0 to 3 from RANDR's first error.
constexpr CodeName randrErrors[] = {
    {0, "BadOutput"},
    {1, "BadCrtc"},
    {2, "BadMode"},
    {3, "BadProvider"},
};

// Links an extension name, compared exactly (case included) with X11ExtensionNumbers::name, to its
// tables. An empty errors span makes x11ErrorName skip that extension.
struct ExtensionNames {
    std::string_view extension;
    std::span<const CodeName> requests;
    std::span<const CodeName> errors;
};

// Only these seven extensions get names. Any other extension's requests show its name and minor
// number, and its errors show a bare number.
constexpr ExtensionNames extensionNames[] = {
    {"RENDER", renderRequests, renderErrors},
    {"SHAPE", shapeRequests, {}},
    {"MIT-SHM", sharedMemoryRequests, sharedMemoryErrors},
    {"XFIXES", xfixesRequests, xfixesErrors},
    {"XInputExtension", xinputRequests, xinputErrors},
    {"X-Resource", resourceRequests, {}},
    {"RANDR", randrRequests, randrErrors},
};

// A linear search by code. Every name in the tables is non-empty, so an empty view always means
// the code was not found.
std::string_view lookUp(std::span<const CodeName> names, unsigned code) {
    const auto found =
        std::find_if(names.begin(), names.end(), [code](const CodeName& entry) { return entry.code == code; });
    return found == names.end() ? std::string_view{} : found->name;
}

// Returns a pointer into the static table, which stays valid for the whole program, or null when
// the extension is not listed.
const ExtensionNames* namesOf(std::string_view extension) {
    const auto found = std::find_if(std::begin(extensionNames), std::end(extensionNames),
                                    [extension](const ExtensionNames& names) { return names.extension == extension; });
    return found == std::end(extensionNames) ? nullptr : found;
}

}  // namespace

std::string x11RequestName(std::uint8_t majorOpcode, std::uint16_t minorOpcode,
                           std::span<const X11ExtensionNumbers> extensions) {
    // Core requests have major opcodes up to 127; extensions' start at 128.
    if (majorOpcode < 128) {
        // For example, major 20 gives "GetProperty". Major 120 is absent from the table and gives
        // "request 120".
        const std::string_view name = lookUp(coreRequests, majorOpcode);
        return name.empty() ? "request " + std::to_string(majorOpcode) : std::string(name);
    }
    // Extension major opcodes are assigned by the server at run time, so the opcode is matched
    // against the queried numbers. The first match returns, even when its minor opcode has no
    // name.
    for (const X11ExtensionNumbers& extension : extensions) {
        if (extension.majorOpcode != majorOpcode) continue;
        const ExtensionNames* names = namesOf(extension.name);
        const std::string_view name = names ? lookUp(names->requests, minorOpcode) : std::string_view{};
        // For example, if RENDER sat at major 139, minor 8 would give "RENDER Composite" and minor
        // 3 would give "RENDER 3".
        return std::string(extension.name) + ' ' + (name.empty() ? std::to_string(minorOpcode) : std::string(name));
    }
    // Neither a core opcode nor any queried extension's opcode, for example "request 150.2".
    return "request " + std::to_string(majorOpcode) + '.' + std::to_string(minorOpcode);
}

std::string x11ErrorName(std::uint8_t errorCode, std::span<const X11ExtensionNumbers> extensions) {
    // Core codes win, so an extension whose firstError range overlapped them could never name
    // those codes.
    if (const std::string_view name = lookUp(coreErrors, errorCode); !name.empty()) return std::string(name);
    for (const X11ExtensionNumbers& extension : extensions) {
        const ExtensionNames* names = namesOf(extension.name);
        // Skips extensions with no error table, with firstError 0, or whose range starts above the
        // code. After this check the subtraction below cannot go negative.
        if (!names || names->errors.empty() || extension.firstError == 0 || errorCode < extension.firstError) continue;
        // For example, with XFIXES at firstError 150, code 150 gives offset 0 and "BadRegion
        // (XFIXES)". A code past the table's end finds nothing, and the search moves on to the
        // next extension.
        const std::string_view name = lookUp(names->errors, errorCode - extension.firstError);
        if (!name.empty()) return std::string(name) + " (" + std::string(extension.name) + ')';
    }
    // No table named the code, for example "error 200".
    return "error " + std::to_string(errorCode);
}

}  // namespace wraithly
