// guiart: draws every GUI image of the program at build time.
//
//   guiart --manifest=gui_images.tsv --packs=<run dir> --generated=<dir>
//          --sheets=<dir> --latin-font=<ttf> --chinese-font=<ttc>
//
// Writes resource_en.bin and resource_tw.bin into the packs folder;
// embedded_pictures.cpp, the pictures as PNG files and labels.tsv (every
// word drawn, for the tests) into the generated folder; one contact sheet
// per language into the sheets folder. Any failure prints one line and
// exits with 1, which fails the build.
#include <QGuiApplication>
#include <exception>
#include <iostream>
#include <map>

#include "labels.h"
#include "manifest.h"
#include "outputs.h"
#include "pictures.h"
#include "recipes.h"

namespace {

struct Options {
  std::map<std::string, std::string> values;
  const std::string& operator[](const std::string& key) const {
    const auto found = values.find(key);
    if (found == values.end()) throw std::runtime_error("missing option --" + key);
    return found->second;
  }
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos)
      throw std::runtime_error("unexpected argument " + argument);
    options.values[argument.substr(2, equals - 2)] = argument.substr(equals + 1);
  }
  return options;
}

// Picture ids the program looks up, with their sizes.
struct PictureSpec {
  int id;
  QImage (*draw)(int width, int height);
  int width, height;
};

QImage Icon(int width, int) { return guiart::WindowIcon(width); }
QImage Cursor(int width, int) { return guiart::BrushCursor(width); }

void Run(const Options& options) {
  using namespace guiart;
  LoadLabelFonts(options["latin-font"], options["chinese-font"], options["generated"] + "/labels.tsv");
  std::map<std::string, QImage> english, chinese;
  for (const ManifestImage& image : ReadManifest(options["manifest"])) {
    for (const auto& [wanted, language, pack] : {std::tuple{image.inEnglish, Language::kEnglish, &english},
                                                 std::tuple{image.inChinese, Language::kChinese, &chinese}}) {
      if (!wanted) continue;
      QImage drawn = DrawGuiImage(image, language);
      BleedTransparentPixels(drawn);
      (*pack)[image.name] = drawn;
    }
  }
  WritePack(options["packs"] + "/resource_en.bin", english);
  WritePack(options["packs"] + "/resource_tw.bin", chinese);
  WriteContactSheet(options["sheets"] + "/contact_sheet_en.png", english);
  WriteContactSheet(options["sheets"] + "/contact_sheet_tw.png", chinese);

  const PictureSpec specs[] = {{147, IndexBackground, 3806, 2000},
                               {160, ScanBackground, 3840, 2000},
                               {170, EditBackground, 3840, 2000},
                               {107, Icon, 128, 128},
                               {220, Cursor, 32, 32}};
  std::vector<EmbeddedPicture> pictures;
  for (const PictureSpec& picture : specs) {
    EmbeddedPicture embedded{picture.id, EncodePng(picture.draw(picture.width, picture.height))};
    WriteFileAtomically(options["generated"] + "/picture_" + std::to_string(picture.id) + ".png",
                        std::string(embedded.png.begin(), embedded.png.end()));
    pictures.push_back(std::move(embedded));
  }
  WriteEmbeddedSource(options["generated"] + "/embedded_pictures.cpp", pictures);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  try {
    Run(ParseOptions(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "guiart: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
