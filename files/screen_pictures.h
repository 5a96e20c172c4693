#pragma once
// PrintScreen: the picture on the screen written as a PNG file beside the data files.
//
// The files are numbered: ql785-0001.png, ql785-0002.png, ... each one past the highest number
// in the data path's directory, so that a picture never replaces an earlier one and the names
// sort in the order the pictures were taken. The prompt line says where the picture went, for a
// moment, and then shows again what it showed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "frame/state/program.h"

// The name of picture `number`: "ql785-0001.png"; numbers past 9999 take more digits.
std::string ScreenPictureName(int number);
// The number of a picture's name in any case ("QL785-0012.PNG" is 12); none for other names.
std::optional<int> ScreenPictureNumber(std::string_view name);
// One past the highest number of a picture in `directory`, 1 when it holds none.
int NextScreenPictureNumber(const std::filesystem::path& directory);

// Writes the picture shown (nothing while the text screen is shown). A data path whose
// directory cannot be written to gives " Drive Not Ready Error ", a write that fails the file
// error message; the prompt line and the drawing state are as they were afterwards.
void WriteScreenPicture(Program& p);
