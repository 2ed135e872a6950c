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
