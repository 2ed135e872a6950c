// Window tests start on an empty workspace: no mesh in any slot, and neither
// the user guide nor the remind dialog over the page under test.
#pragma once

#include "shell/editor_settings.h"
#include "shell/mesh_slots.h"
#include "tarvel3d.h"

inline void EmptySlotsWithoutReminders() {
  Editor.DoNotRemindMe = true;
  Editor.RemindScan = false;
  for (int k = 0; k < kMeshSlots; ++k) {
    pObj[k] = nullptr;
    slotVisible[k] = false;
  }
  MeshNum = 0;
}
