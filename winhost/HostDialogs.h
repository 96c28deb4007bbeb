#pragma once

#include "lightbar/LampSettings.h"

#include "winhost/WindowsApi.h"

// The main window's modal dialogs: the one place where they plug into the host.

// True when the user confirmed with OK; settings are then edited in place.
bool RunSettingsDialog(HINSTANCE instance, HWND owner, TLampSettings& settings);
void RunVersionDialog(HINSTANCE instance, HWND owner);
