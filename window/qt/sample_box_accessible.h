#ifndef MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H
#define MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H

#include <QtGlobal>

class SampleBox;

// Screen readers see a SampleBox as a multi-line editable text, as they see a
// QPlainTextEdit: they read it by character, word and line, follow the caret
// and the selection, and edit it (each edit undoable). Every offset and
// boundary comes from the box's SampleText.
void InstallSampleBoxAccessible();

// Whether a screen reader listens (through the platform's bridge). Edits are
// reported only then, so that a million-line column costs nothing extra
// without one.
bool ScreenReaderListening();

// Tells listening screen readers what the box's last edit changed, then where
// the caret and the selection are. Does nothing when none listens.
void NotifyTextEdited(SampleBox* box);
// Tells them that the caret or the selection moved from where they were.
void NotifyCursorMoved(SampleBox* box, qsizetype oldCursor, qsizetype oldAnchor);

#endif  // MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H
