#pragma once

#include "lightbar/LampSettings.h"

class QWidget;

// The main window's modal dialogs: the one place where they plug into the host.

// True when the user confirmed with OK; settings are then edited in place.
bool RunSettingsDialog(QWidget* parent, TLampSettings& settings);
void RunVersionDialog(QWidget* parent);
