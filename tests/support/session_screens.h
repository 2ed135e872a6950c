#pragma once

// What a user sees of each page, told from the window's pixels: the pages'
// own colours (the GUI artwork's palette), the buttons at the places the
// hit tests use, the camera preview and its distance indicator, the mesh.
// Positions are window pixels, origin top left, of a window W x H.
#include <QImage>
#include <QRect>

#include "support/program_driver.h"

namespace session {

// The program's log lines that tell a driver a step is done.
constexpr char kStreamOpenedLog[] = "Stream Width = ";
constexpr char kFinishedMeshLog[] = "Finish scannerThreadProc! mesh adress";
constexpr char kExportLog[] = "Export file : ";
// The edit page's top buttons show their hover look as a pale disc: a
// small change in colour over the button's area.
constexpr int kHoverTolerance = 8;

// The buttons' centres, as the layout thread tests the mouse against them.
struct ButtonPlaces {
  int W, H;
  WindowPoint GuideNext() const { return {W / 2 + 365, H / 2}; }
  WindowPoint GuideLeave() const { return {W / 2 + 292, H / 2 + 239}; }
  WindowPoint Scan() const { return {W / 2 + 219, H - 301}; }
  WindowPoint Language() const { return {W / 2 - 402, H - 300}; }
  WindowPoint English() const { return {458, H - 145}; }
  WindowPoint Chinese() const { return {616, H - 145}; }
  WindowPoint Start() const { return {W / 2, H - 190}; }
  WindowPoint SizeMedium() const { return {W / 2 - 336, H / 2 - 80}; }
  WindowPoint Resolution640() const { return {W / 2 + 344, H / 2 - 5}; }
  WindowPoint Stop() const { return {W / 2 - 145, H - 190}; }
  WindowPoint OfflineScan() const { return {W / 2 + 419, H - 301}; }
  WindowPoint Resolution1280() const { return {W / 2 + 344, H / 2 - 155}; }
  // The remind dialog's checkbox and confirm button (its picture 660 x 240).
  WindowPoint RemindTickBox() const { return {W / 2 + 300, H / 2 + 90}; }
  WindowPoint RemindConfirm() const { return {W / 2 - 265, H / 2 + 85}; }
  WindowPoint Home() const { return {120, 35}; }
};

// Within tolerance of an RGB colour in every channel.
bool Near(QRgb pixel, QRgb colour, int tolerance = 12);
// The pixels of area within tolerance of colour.
int CountNear(const QImage& screen, const QRect& area, QRgb colour, int tolerance = 12);
// The pixels of area where a and b differ by more than tolerance.
int CountChanged(const QImage& a, const QImage& b, const QRect& area, int tolerance = 24);

// The user guide: its card on the clear colour; the second sub-page shows
// the white box its picture leaves free and the blue leave button.
bool IsGuidePage(const QImage& screen);
bool IsSecondGuidePage(const QImage& screen);
// The index page: its background and the blue scan button.
bool IsIndexPage(const QImage& screen);
// The Language popup's white window under the buttons.
bool ShowsLanguagePopup(const QImage& screen);
// The scan button's label, which follows the language (inside the hover
// ring).
QRect ScanLabelArea(int W, int H);
// The scan set-up page: the blue start button between the size and
// resolution choices, no stop button.
bool IsSetUpPage(const QImage& screen);
// The scanning page: the red stop button and the white retry button.
bool IsScanningPage(const QImage& screen);
// The edit page: its background and the home button, no stop button.
bool IsEditPage(const QImage& screen);

// The camera preview's quad on the set-up (page 2) or scanning page (3)
// for a camera frame of frameWidth x frameHeight.
QRect PreviewArea(int W, int H, int page, int frameWidth, int frameHeight);
// The distance indicator's quad in the middle of the preview.
QRect IndicatorArea(int W, int H);
// The preview holds a picture: the object's coloured pixels.
bool PreviewShowsPicture(const QImage& screen, const QRect& preview);
// The indicator's look: the green ring of "in range" or the grey dashed
// ring of "no object".
bool IndicatorInRange(const QImage& screen);
bool IndicatorMissing(const QImage& screen);
// The yellow frame the scanner draws round the preview of a lost frame.
bool PreviewMarkedLost(const QImage& screen, const QRect& preview);
// The 640x480 choice shows pushed (its blue ring), the 1280x720 one not.
bool Shows640Chosen(const QImage& screen);

// The 1280x720 choice shows pushed, the 640x480 one not.
bool Shows1280Chosen(const QImage& screen);
// The remind dialog's white card over the scanning page's preview.
bool ShowsRemindDialog(const QImage& screen);
// The remind dialog's checkbox.
QRect RemindTickBoxArea(int W, int H);
// The comparison's colour bar at the right edge, and whether it shows the
// colours of a scale.
QRect ColourBarArea(int W, int H);
bool ShowsColourBar(const QImage& screen);

// Pixels of a mesh (coloured or dark, unlike the light neutral background)
// within radius of the window's centre.
int MeshPixelsNearCentre(const QImage& screen, int radius);
// The rectangle of those pixels within area.
QRect MeshPixelBounds(const QImage& screen, const QRect& area);
// The edit page with a mesh drawn about the centre, however few frames were
// fused into it: a scan cut short shows only a sliver in the new mesh's view,
// whose size depends on the machine's pace.
bool EditPageWithMesh(const QImage& screen);

}  // namespace session
