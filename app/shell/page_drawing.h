// The pages' resting look, drawn anew every frame on the main thread (GL
// context current) as textured quads, filled rectangles and texts over the
// 2D functions of drawing_2d.h. Each page function draws only while its page
// is shown. W and H are iWidth and iHeight; halvings truncate toward zero.
#pragma once

#include <GL/gl.h>

#include <vector>

// Page 0: the guide picture of guideSubPage, its arrow, and on the second
// sub-page the leave button, the don't-remind label and checkbox.
void DrawUserGuidePage();
// Page 1: background, Offline Scan, Scan, Language, About and Open with their
// hover rings and pressed discs; the distance indicator goes back to 0.
void DrawIndexPage();
// Pages 2 and 3: background, the start button and the size and resolution
// choices (2; a lost tracking state is cleared), or stop and retry (3).
void DrawScanPages();
// The remind dialog over the scanning page, while remindDialogShown: its
// card of remindScanImage's size at the window centre, the texts of the
// language, confirm button and checkbox.
void DrawRemindScanDialog();
// Page 4: background, home and save, the comparison's colour bar and labels
// (phase 6), undo and redo (enabled or not), the five tool buttons.
void DrawEditToolbar();

// The distance warning: with exactly three textures, one of them at the
// indicator quad by warningCycleCounter (26 frames the first, 25 the second,
// 49 the third), which advances and wraps at 100; other counts draw nothing.
void DrawDistanceWarning(std::vector<GLuint> images);
// The object-missing image at the indicator quad; distanceIndicatorState 4.
void DrawMissIndicator();

// Closes the edit page's View, Display and Smooth popups and leaves the tool.
void ResetPopupButtons();
// Closes the index page's Language and About popups.
void CloseLanguageAboutPopups();
