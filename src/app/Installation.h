#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/script/CommandLine.h"

// Where this program's own files are on the machine, and the name the
// desktop knows it by.
namespace Installation {

// The application's reverse-DNS identifier: the name of its desktop entry,
// metadata, icons, file type and thumbnailer, and its window's class.
inline constexpr const char* kAppId = AVATAR_APP_ID;

// The program's own folder name below the user's state and cache folders.
inline constexpr const char* kFolderName = "avatar-maker";

// The packaged data folder: --assets when given, else the pack that belongs
// to this binary (installed beside it under share/, or in a build tree's
// assets folder). When there is none, the place it was looked for, so that
// the message about it names a folder.
std::string AssetsFolder(const engine::CommandLine& options);

// The folder for files the program can fetch again (downloaded banner
// pictures): the user's cache folder, or, when --data-dir names the data
// folder (a test, a portable copy), a "cache" folder inside it, so that such
// a run keeps everything in the folder it was given.
std::filesystem::path CacheFolder(const engine::CommandLine& options, const std::string& dataDir);

// The file a window's log goes to, in the user's state folder; empty when
// there is no home folder to put it in.
std::filesystem::path LogFile();

}  // namespace Installation
