/*
 * Builds the GUI's textures and start-up state from the English and Chinese image packs and three
 * compiled-in background pictures. InitGuiResources drives it. It starts the picture decodes on
 * worker threads, reads the English pack and returns early if that pack is unusable, uploads the
 * backgrounds, then reads the Chinese pack. It adds each page map's keys before filling that map's
 * texture slots, because MakeMapTextures writes only into cells that Find returns. Missing images
 * become empty pack entries through operator[], and MakePackTexture turns those into texture 0.
 */
#include "gui_resources.h"

#include <algorithm>
#include <future>
#include <iostream>
#include <string>

#include "editor_settings.h"
#include "embedded_pictures.h"
#include "gui_language.h"
#include "platform/embedded_resources.h"
#include "startup.h"

GuiImagePack imagePackEn, imagePackTw;
FixedTextures fixedTextures;
std::vector<GLuint> nearWarningTextures, farWarningTextures;
RemindScanImage remindScanImage;
CheckBoxState* guideCheckBox = nullptr;
CheckBoxState* remindCheckBox = nullptr;
int warningCycleCounter = 0;
int languageImagesShown = -1;
bool remindCheckLatch = false;
std::atomic<int> currentPage{0};
std::atomic<int> guideSubPage{0};
std::atomic<bool> remindDialogShown{false};

namespace {

constexpr const char* kEnglishPackFile = "resource_en.bin";
constexpr const char* kChinesePackFile = "resource_tw.bin";

// Sizes the page backgrounds are uploaded at.
constexpr int kBackgroundWidth = 3840;
constexpr int kIndexBackgroundWidth = 3806;
constexpr int kBackgroundHeight = 2000;

std::string PackPath(const char* file) { return std::string(workFolder) + "/" + file; }

// Reads one pack from the work folder, with its log line; *problem as
// ReadGuiResourcePack reports it.
GuiImagePack ReadPack(const char* file, const char* logText, GuiImagePack pack,
                      std::string* problem = nullptr) {
  const std::string path = PackPath(file);
  std::cout << logText << path << std::endl;
  return ReadGuiResourcePack(path, std::move(pack), problem);
}

// A pack of text lines reads as records of 0 x 0 images: no page could be
// drawn from it.
bool HoldsAnImage(const GuiImagePack& pack) {
  return std::any_of(pack.begin(), pack.end(),
                     [](const auto& entry) { return entry.second.width > 0 && entry.second.height > 0; });
}

// What a resource_tw.bin read without a bad record still lacks: an image
// of the Chinese pages (an empty file, text lines of 0 x 0 images, a pack
// cut between records). Empty when it holds them all.
std::string ChinesePackProblem(const GuiImagePack& pack) {
  if (!HoldsAnImage(pack)) return "it holds no image";
  int missing = 0;
  std::string first;
  // A name counts as present only with a non-zero size, since a 0 x 0 entry draws nothing. With
  // two names absent, the text reads "it lacks 2 of the ..." and names the first one in
  // LanguageImages order.
  for (const LanguageImage& image : LanguageImages()) {
    const auto found = pack.find(image.chinese);
    if (found != pack.end() && found->second.width > 0 && found->second.height > 0) continue;
    if (missing++ == 0) first = image.chinese;
  }
  if (missing == 0) return {};
  return "it lacks " + std::to_string(missing) + " of the " + std::to_string(LanguageImages().size()) +
         " Traditional Chinese images (first \"" + first + "\")";
}

// Reads resource_tw.bin. The reader logs a file it cannot open or a bad
// record; what a whole read still lacks is logged here. Either way the
// program goes on, without the missing Chinese images.
void ReadChinesePack() {
  std::string problem;
  imagePackTw = ReadPack(kChinesePackFile,
                         "Import GUI chinese version resource file : ", std::move(imagePackTw), &problem);
  // A non-empty problem here came from the reader, which has already logged it, so only the
  // content check's result is logged below.
  if (!problem.empty()) return;
  problem = ChinesePackProblem(imagePackTw);
  if (!problem.empty())
    std::cout << "GUI resource file " << PackPath(kChinesePackFile) << ": " << problem << std::endl;
}

void MakeMapTextures(const TextureMap& map, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (GLuint* slot = map.Find(name)) *slot = MakePackTexture(imagePackEn[name]);
}

void MakeTextures(std::initializer_list<std::pair<GLuint*, const char*>> slots) {
  // Unlike MakeMapTextures, every slot is written, with 0 for an image the pack lacks.
  for (const auto& [slot, name] : slots) *slot = MakePackTexture(imagePackEn[name]);
}

void MakeFixedTextures() {
  FixedTextures& f = fixedTextures;
  MakeTextures({{&f.home, "back_index_button.png"},
                {&f.homeHover, "back_index_hover_button.png"},
                {&f.near[0], "near1.png"},
                {&f.near[1], "near2.png"},
                {&f.near[2], "near3.png"},
                {&f.far[0], "far1.png"},
                {&f.far[1], "far2.png"},
                {&f.far[2], "far3.png"},
                {&f.objectMissing, "miss_force.png"},
                {&f.normalForce, "normal_force.png"},
                {&f.start, "start.png"},
                {&f.startPushed, "start_push.png"},
                {&f.stop, "stop.png"},
                {&f.stopPushed, "stop_push.png"},
                {&f.retry, "retry.png"},
                {&f.retryPushed, "retry_push.png"},
                {&f.smallSizePushed, "small_size_push_button.png"},
                {&f.mediumSize[0], "medium_size_button.png"},
                {&f.mediumSize[1], "medium_size_hover_button.png"},
                {&f.mediumSize[2], "medium_size_push_button.png"},
                {&f.largeSize[0], "large_size_button.png"},
                {&f.largeSize[1], "large_size_hover_button.png"},
                {&f.largeSize[2], "large_size_push_button.png"},
                {&f.resolution1280[0], "1280_size_button.png"},
                {&f.resolution1280[1], "1280_size_horver_button.png"},
                {&f.resolution1280[2], "1280_size_push_button.png"},
                {&f.resolution640[0], "640_size_button.png"},
                {&f.resolution640[1], "640_size_horver_button.png"},
                {&f.resolution640[2], "640_size_push_button.png"},
                {&f.save[0], "save.png"},
                {&f.save[1], "save_hover.png"},
                {&f.save[2], "save_push.png"}});
  // The vectors copy the texture ids, so they are filled only after MakeTextures has made them.
  nearWarningTextures.assign(f.near.begin(), f.near.end());
  farWarningTextures.assign(f.far.begin(), f.far.end());
}

void FillRemindScanImage() {
  // Through operator[], a missing image gives an empty entry, which leaves remindScanImage at 0 x
  // 0 and the dialog texture at 0.
  const GuiImageEntry& remind = imagePackEn["remind_scan.png"];
  remindScanImage.width = remind.width;
  remindScanImage.height = remind.height;
  remindScanImage.bgra = remind.pixels;
  fixedTextures.remindDialog = MakePackTexture(remind);
}

}  // namespace

GLuint MakePackTexture(const GuiImageEntry& image) {
  // An empty entry (a missing image) gets no texture at all: a 0 x 0
  // texture draws white on some drivers.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != static_cast<size_t>(image.byteCount))
    return 0;
  GLuint texture = 0;
  CreateTextureFromPixels(image.pixels.data(), &texture, image.width, image.height);
  return texture;
}

void ReplacePackTexture(GLuint* slot, const GuiImageEntry& image) {
  const GLuint old = *slot;
  *slot = MakePackTexture(image);
  if (old != 0) glDeleteTextures(1, &old);
}

std::string InitGuiResources() {
  // Static so that the addresses stored in guideCheckBox and remindCheckBox stay valid after the
  // call returns; their checked flags are reset on each call.
  static CheckBoxState guideCheckBoxRecord, remindCheckBoxRecord;

  // The three full-window pictures decode on worker threads while the packs
  // are read; each result is taken where the sequence needs it. Decoding
  // touches no GL and no shared state.
  auto decode = [](PictureBitmap fallback, int id) {
    // std::launch::async starts each decode on its own thread at once. On the early return at the
    // English-pack check, the futures' destructors wait for their decodes to finish, and the
    // results are dropped.
    return std::async(std::launch::async, LoadPngResource, std::move(fallback), id);
  };
  std::future<PictureBitmap> scanPicture = decode(scanBackgroundBitmap, kScanBackgroundPicture);
  std::future<PictureBitmap> editPicture = decode(editBackgroundBitmap, kEditBackgroundPicture);
  std::future<PictureBitmap> indexPicture = decode(indexBackgroundBitmap, kIndexBackgroundPicture);

  warningCycleCounter = 0;
  languageImagesShown = -1;
  std::string problem;
  imagePackEn = ReadPack(kEnglishPackFile,
                         "Import GUI english version resource file : ", std::move(imagePackEn), &problem);
  // A pack read without a bad record can still hold only 0 x 0 entries; that case is refused like
  // a damaged file.
  if (problem.empty() && !HoldsAnImage(imagePackEn)) problem = "it holds no image";
  if (!problem.empty()) return PackPath(kEnglishPackFile) + ": " + problem;
  // get blocks until its decode finishes. The index picture is awaited later, so more work
  // overlaps it.
  scanBackgroundBitmap = scanPicture.get();
  editBackgroundBitmap = editPicture.get();
  CreateTextureFromBitmap(scanBackgroundBitmap, &fixedTextures.scanBackground, kBackgroundWidth,
                          kBackgroundHeight);
  CreateTextureFromBitmap(editBackgroundBitmap, &fixedTextures.editBackground, kBackgroundWidth,
                          kBackgroundHeight);
  ReadChinesePack();
  remindDialogShown = Editor.RemindScan;
  FillRemindScanImage();

  remindCheckBox = &remindCheckBoxRecord;
  remindCheckBox->checked = false;
  remindCheckLatch = false;
  guideCheckBox = &guideCheckBoxRecord;
  // With DoNotRemindMe set, the user guide is skipped and the index page comes first; the guide's
  // checkbox starts ticked to match.
  currentPage = Editor.DoNotRemindMe ? 1 : 0;
  guideSubPage = 0;
  guideCheckBox->checked = Editor.DoNotRemindMe;

  // Each Add step must run before the matching MakeMapTextures or Find, because Find never inserts
  // and a slot that is absent at that moment is skipped.
  AddButtonStateKeys();
  AddGuidePageKeys();
  MakeMapTextures(guideTextures, kGuideTextureImages);
  AddIndexPageKeys();
  indexBackgroundBitmap = indexPicture.get();
  // kIndexTextureImages leaves out this background, so the next line does not overwrite the
  // texture made here from the decoded picture at 3806 x 2000.
  CreateTextureFromBitmap(indexBackgroundBitmap, indexTextures.Find("Tarvel3Dpro_index.png"),
                          kIndexBackgroundWidth, kBackgroundHeight);
  MakeMapTextures(indexTextures, kIndexTextureImages);
  AddEditPageKeys();
  // These run after AddButtonStateKeys has made the keys. State 2 is pressed, so a display option
  // enabled in the settings starts latched down.
  if (Editor.CheckSurface) WriteButtonState("display_surface", 2);
  if (Editor.CheckLine) WriteButtonState("display_mesh", 2);
  if (Editor.CheckColor) WriteButtonState("display_color", 2);

  MakeMapTextures(editTextures, kEditTextureImages);
  MakeTextures(
      {{&smoothSlider.barTexture, "scroll_bar.png"}, {&smoothSlider.knobTexture, "scroll_button.png"}});
  // The slider is laid out from the bar image's width (0 when the pack lacks the image) and the
  // saved SmoothTimes value.
  PlaceSmoothSlider(smoothSlider, imagePackEn["scroll_bar.png"].width, Editor.SmoothTimes);
  MakeFixedTextures();
  return std::string();
}
