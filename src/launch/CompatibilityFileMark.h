// Whether this program took "yang.txt" out of the hDuke folder for a game and still owes it
// back. It belongs to the program, not to one launch: a game that failed to start leaves the
// debt for the next hDuke game with players, whether hosted or joined.
#pragma once

namespace quorvane {

class CompatibilityFileMark {
  public:
    bool isSet() const { return m_set; }
    void set() { m_set = true; }
    void clear() { m_set = false; }

  private:
    bool m_set = false;
};

}  // namespace quorvane
