#include "support/session_screens.h"

#include <algorithm>
#include <cstdlib>

namespace session {
namespace {

// The GUI artwork's palette and the program's clear colour.
constexpr QRgb kClearGrey = 0xFF808080;
constexpr QRgb kCard = 0xFFFFFFFF;
constexpr QRgb kAccent = 0xFF2350E6;  // buttons, chosen options
constexpr QRgb kDanger = 0xFFE5484D;  // the stop button
constexpr QRgb kOk = 0xFF22A06B;      // the in-range indicator
constexpr QRgb kDisabled = 0xFFAEB6C2;
constexpr QRgb kIndexTop = 0xFFEEF2F6;  // the index page's background, top row
constexpr QRgb kEditTop = 0xFFF5F7FA;   // the edit page's background, top row
constexpr QRgb kLostFrame = 0xFFFFFF00;
// The indicator rings are a few pixels wide: a few hundred of their
// pixels show them, the ring of the other look has none.
constexpr int kRingPixels = 150;

QRgb At(const QImage& screen, int x, int y) { return screen.valid(x, y) ? screen.pixel(x, y) : 0; }

// A mesh's pixel: coloured or dark, unlike the light neutral background.
bool IsMeshPixel(QRgb p) {
  const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
  const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
  return low < 160 || high - low > 50;
}

}  // namespace

bool Near(QRgb pixel, QRgb colour, int tolerance) {
  return std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

int CountNear(const QImage& screen, const QRect& area, QRgb colour, int tolerance) {
  int count = 0;
  const QRect inside = area & screen.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      count += Near(screen.pixel(x, y), colour, tolerance);
  }
  return count;
}

int CountChanged(const QImage& a, const QImage& b, const QRect& area, int tolerance) {
  int count = 0;
  const QRect inside = area & a.rect() & b.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      count += !Near(a.pixel(x, y), b.pixel(x, y), tolerance);
  }
  return count;
}

bool IsGuidePage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, 0, 0), kClearGrey, 2) && Near(At(s, W - 1, H - 1), kClearGrey, 2) &&
         Near(At(s, W / 2 - 390, H / 2 - 290), kCard, 2);
}

bool IsSecondGuidePage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return IsGuidePage(s) && Near(At(s, W / 2 - 242, H / 2 - 50), kCard, 0) &&
         Near(At(s, W / 2 + 262, H / 2 + 239), kAccent);
}

bool IsIndexPage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, 0, 0), kIndexTop, 3) && Near(At(s, W / 2 + 149, H - 301), kAccent);
}

bool ShowsLanguagePopup(const QImage& s) {
  const int H = s.height();
  return IsIndexPage(s) && Near(At(s, 300, H - 150), kCard, 0) && Near(At(s, 770, H - 60), kCard, 0);
}

QRect ScanLabelArea(int W, int H) { return QRect(W / 2 + 219 - 60, H - 301 + 15, 120, 40); }

bool IsSetUpPage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, W / 2 - 45, H - 190), kAccent) && !Near(At(s, W / 2 - 185, H - 190), kDanger) &&
         !Near(At(s, 0, 0), kClearGrey, 2);
}

bool IsScanningPage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, W / 2 - 185, H - 190), kDanger) && Near(At(s, W / 2 + 105, H - 190), kCard);
}

bool IsEditPage(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, 0, 0), kEditTop, 3) && Near(At(s, W - 1, 0), kEditTop, 3) &&
         !Near(At(s, W / 2 - 185, H - 190), kDanger) && !Near(At(s, W / 2 + 149, H - 301), kAccent);
}

QRect PreviewArea(int W, int H, int page, int frameWidth, int frameHeight) {
  // The window has no frame under a bare X server: its outer height is H.
  const int halfH = static_cast<int>(H * 0.27);
  const float aspect =
      page == 3 ? float(frameWidth) / float(frameHeight) : float(frameHeight) / float(frameWidth);
  const int halfW = static_cast<int>(aspect * static_cast<float>(halfH));
  // The quad's rows count from the bottom: its upper edge is H/2 + halfH + 80.
  return QRect(W / 2 - halfW, H - (H / 2 + halfH + 80), 2 * halfW, 2 * halfH);
}

QRect IndicatorArea(int W, int H) { return QRect(W / 2 - 78, H - (H / 2 + 152), 156, 144); }

bool PreviewShowsPicture(const QImage& s, const QRect& preview) {
  // The object is small and partly behind the indicator, which lets it show
  // through: count its coloured pixels anywhere, but not the green ring's.
  int coloured = 0;
  for (int y = preview.top() + 8; y < preview.bottom() - 8; y += 2) {
    for (int x = preview.left() + 8; x < preview.right() - 8; x += 2) {
      const QRgb p = s.pixel(x, y);
      const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
      const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
      coloured += high - low > 60 && !Near(p, kOk, 40);
    }
  }
  return coloured > 200;
}

bool IndicatorInRange(const QImage& s) {
  return CountNear(s, IndicatorArea(s.width(), s.height()), kOk, 16) > kRingPixels;
}

bool IndicatorMissing(const QImage& s) {
  return CountNear(s, IndicatorArea(s.width(), s.height()), kDisabled, 10) > kRingPixels;
}

bool PreviewMarkedLost(const QImage& s, const QRect& preview) {
  return Near(At(s, preview.left() + 2, preview.center().y()), kLostFrame, 40) &&
         Near(At(s, preview.right() - 2, preview.center().y()), kLostFrame, 40);
}

bool Shows640Chosen(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, W / 2 + 344, H / 2 - 5), kAccent) && Near(At(s, W / 2 + 344, H / 2 - 155), kCard);
}

bool Shows1280Chosen(const QImage& s) {
  const int W = s.width(), H = s.height();
  return Near(At(s, W / 2 + 344, H / 2 - 155), kAccent) && Near(At(s, W / 2 + 344, H / 2 - 5), kCard);
}

bool ShowsRemindDialog(const QImage& s) {
  const int W = s.width(), H = s.height();
  // Inside the card's rounded border, above its text.
  return Near(At(s, W / 2 - 310, H / 2 - 108), kCard, 0) && Near(At(s, W / 2 + 310, H / 2 - 108), kCard, 0);
}

QRect RemindTickBoxArea(int W, int H) { return QRect(W / 2 + 283, H / 2 + 73, 34, 34); }

QRect ColourBarArea(int W, int) { return QRect(W - 150, 150, 50, 500); }

bool ShowsColourBar(const QImage& s) {
  const QRect bar = ColourBarArea(s.width(), s.height());
  int coloured = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y) {
    for (int x = bar.left(); x <= bar.right(); ++x) {
      const QRgb p = At(s, x, y);
      coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 90;
    }
  }
  return coloured > bar.width() * bar.height() / 2;
}

int MeshPixelsNearCentre(const QImage& s, int radius) {
  int count = 0;
  const int cx = s.width() / 2, cy = s.height() / 2;
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      count += IsMeshPixel(At(s, x, y));
    }
  }
  return count;
}

bool EditPageWithMesh(const QImage& s) {
  // The empty page has none there; a sliver of the built-in object some
  // hundreds to a thousand.
  constexpr int kMeshPixels = 200;
  return IsEditPage(s) && MeshPixelsNearCentre(s, 150) > kMeshPixels;
}

QRect MeshPixelBounds(const QImage& s, const QRect& area) {
  QRect bounds;
  const QRect inside = area & s.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (IsMeshPixel(s.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace session
