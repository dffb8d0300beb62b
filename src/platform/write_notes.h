#pragma once
// Notes of the temporary files being written, kept in a private folder of the program's
// (the single-instance claim's), so that the next start removes what a killed process
// left in any folder, not only on the desktop.
#include "raster/output_sink.h"

#include <QString>

namespace velamo {

class WriteNotes : public TemporaryFileNotes {
  public:
    // Keeps its notes in folder/velamo-writes; the folder must be private to the user.
    explicit WriteNotes(const QString& folder);

    // One note per temporary file: a link to it, named after its path.
    void writing(const QByteArray& path) noexcept override;
    void done(const QByteArray& path) noexcept override;

    // Removes every noted temporary file that is still there (a plain file of the user by
    // a temporary file's name, never what a link points to) and the notes. Call it only
    // while holding the single-instance claim, so that no other copy is writing. Returns
    // how many files were removed.
    int removeLeftovers() const;

  private:
    QString notePath(const QByteArray& path) const;

    QString folder_;
};

} // namespace velamo
