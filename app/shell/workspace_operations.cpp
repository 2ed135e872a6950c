/*
 * Holds the one operations table, each member null until the workspace installs it.
 */
#include "shell/workspace_operations.h"

WorkspaceOperations workspaceOperations;
