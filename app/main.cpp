/*
 * Installs workspace operations before RunMain, whose result becomes the exit code.
 */
#include "shell/startup.h"
#include "workspace/workspace_install.h"

int main(int argc, char** argv) {
  InstallWorkspaceOperations();
  return RunMain(argc, argv);
}
