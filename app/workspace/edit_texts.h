#pragma once

// Texts of the edit commands, the history, the import and the export: the
// log lines and boxes as the program has always shown them, and the boxes of
// our own for saves that wrote nothing.

namespace edit_texts {

// Between a box's text and the reason that follows it.
constexpr char kReasonSeparator = '\n';

// Import.
constexpr const char* kOpenFileError = "Open file error";
constexpr const char* kOpenFileErrorCaption = "error";
constexpr const char* kImportLog = "Import file : ";
constexpr const char* kOpenTitle = "Open File";
constexpr const char* kNoTrianglesToOpen = " holds no triangles.";

// A mesh that cannot be drawn: the reason in the box of the command that
// brought it, "the mesh of <n> triangles cannot be drawn: ..." or "the mesh
// cannot be drawn: triangle <t> ...".
constexpr const char* kNotDrawnMemoryLead = "the mesh of ";
constexpr const char* kNotDrawnMemoryTail = " triangles cannot be drawn: not enough memory for its display";
constexpr const char* kNotDrawnStrayLead = "the mesh cannot be drawn: triangle ";
constexpr const char* kNotDrawnStrayTail = " names a vertex outside the mesh";

// Fill holes that memory ran short for (the mesh stays as it was).
constexpr const char* kFillOutOfMemoryLog = "Fill holes stopped: out of memory";
constexpr const char* kFillOutOfMemory =
    "There is not enough memory to fill the holes of this mesh, so nothing was filled. The mesh is as it "
    "was before; closing other programs may free enough memory to try again.";
constexpr const char* kFillCaption = "Fill holes";

// Export.
constexpr const char* kSaveTitle = "Save File";
constexpr const char* kExportLog = "Export file : ";
constexpr const char* kNotSavedCaption = "Save File";
constexpr const char* kNotSaved = "The model was not saved: ";
constexpr const char* kNoTrianglesToSave = "the mesh has no triangles, so there is nothing to save.";

// History.
constexpr const char* kDirectoryCreated = "Directory Created";
constexpr const char* kDirectoryError = "Error : ";
constexpr const char* kHistoryFileLog = "History file : ";
constexpr const char* kRecordHistoryFailed = "Record mesh history failed!";
constexpr const char* kPrevStepLog = "[prev_edit_step] index:";
constexpr const char* kNextStepLog = "[next_edit_step] index:";
constexpr const char* kNextStepLastLog = "[next_edit_step] index: last";
constexpr const char* kHistoryLoadFailed = "Load mesh history data failed! The mesh stays as it is.";
// After kHistoryFileLog and the path of a state that has no file.
constexpr const char* kEmptySnapshotLog = " (an empty mesh, kept without a file)";

// History boxes, each <lead><reason><tail>: the reason is the mesh file
// library's (GetMeshFileError).
constexpr const char* kHistoryCaption = "Edit history";
constexpr const char* kUndoNotWrittenLead = "Undo is not available: the edit history could not be written (";
constexpr const char* kUndoNotWrittenTail = "). The mesh stays as it is.";
constexpr const char* kSnapshotNotWrittenLead = "The edit history could not be written (";
constexpr const char* kSnapshotNotWrittenTail = "). The edits made so far cannot be undone.";
constexpr const char* kHistoryNotReadLead = "The edit history could not be read (";
constexpr const char* kHistoryNotReadTail = "). The mesh stays as it is.";

}  // namespace edit_texts
