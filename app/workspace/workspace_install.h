#pragma once

// Puts the workspace's operations into the shell's table; called once by
// main before the shell starts.
void InstallWorkspaceOperations();
