// Texts the pages draw as literals (the rest come from uiTexts).
#pragma once

// The remind dialog in English.
constexpr const wchar_t* kRemindSlowDownText = L"Please slow down scanning speed";
constexpr const wchar_t* kRemindResolutionText = L"in this camera resolution.";
constexpr const wchar_t* kRemindRecommendText = L"(Recommend 40 seconds per revolution)";
constexpr const wchar_t* kRemindDontRemindText = L"Don't remind me again";
// The remind dialog in Traditional Chinese (its first line is uiTexts'
// "remind_scan").
constexpr const wchar_t* kRemindRecommendTextTw = L"(建議40秒旋轉物件一圈)";
constexpr const wchar_t* kRemindDontRemindTextTw = L"不用再提醒我";

// A camera that stopped sending frames, told in a box with the "Error"
// caption: during a scan (which ends as the stop button ends it) and on the
// set-up page (which gives way to the index page).
constexpr const wchar_t* kCameraStoppedScanText =
    L"The camera stopped sending frames, so the scan ends here. What was scanned so far is on the edit "
    L"page; it is not saved yet.";
constexpr const wchar_t* kCameraStoppedSetUpText =
    L"The camera stopped sending frames. Check its connection, then choose Scan again.";

// A mesh that came to the edit page (a finished scan's) but cannot be drawn
// goes; the box with the "Error" caption says so, with the reason below.
constexpr const wchar_t* kMeshNotShownText = L"The new mesh cannot be shown, so it was not kept.";
