#pragma once

// The plug-in's two data folders, derived from the file of the module that holds its code:
// - the factory data folder beside the module: for /x/Y.dpm it is "/x/Y data";
// - the per-user folder: the application data folder, then "Ostrel Audio", then "Y".
// Each function returns a new[] string that the caller releases with delete[].

namespace Zentu::Audio::Plugin {

// The factory data folder of this module.
char* GetDllDataFolder();
// The factory data folder of the module at modulePath.
char* GetDllDataFolder(const char* modulePath);

// The per-user folder of this module. Nothing is created on the way: the folder is made when a
// file is first written in it (CreateFolderOfUserFile). "" when the application data folder
// cannot be had: the caller then has no per-user folder rather than one relative to whatever the
// host's working folder is.
char* GetUserDataFolder();
// The same with name in place of the module's file title.
char* GetUserDataFolder(const char* name);

// base, "Ostrel Audio" and name joined.
char* MakeMakerDataFolder(const char* base, const char* name);

// Makes the folders of a per-user file that is about to be written, up to the application data
// folder (never a missing home folder); true when the file's folder exists afterwards.
bool CreateFolderOfUserFile(const char* file);

} // namespace Zentu::Audio::Plugin
