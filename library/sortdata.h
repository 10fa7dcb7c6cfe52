// The per-file record of the file list, the table that holds the records, the
// sort state and the column-to-field code.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// A display text with the capacity of a fixed code-page buffer of `Capacity`
// bytes including the terminator.
//
// The record's texts were sized for a double-byte code page, where ASCII and
// half-width katakana take one byte and every other character two. We keep
// that measure, so that a text fits exactly when it would have fitted there
// ("11kHz, 長時間" is 13 units), and store the text as UTF-8 in a buffer large
// enough for the worst case (3 UTF-8 bytes per unit). A longer text is cut at
// a character boundary, never inside a character.
template <std::size_t Capacity>
class CodePageText {
 public:
  static constexpr std::size_t kUnits = Capacity - 1;  // usable code-page bytes

  // Stores `utf8`, cut to at most kUnits code-page units.
  void Set(std::string_view utf8);
  void Set(const QString& text) { Set(std::string_view(text.toUtf8().constData())); }
  void Clear() {
    bytes_[0] = '\0';
    size_ = 0;
  }
  std::string_view view() const { return {bytes_, size_}; }
  const char* c_str() const { return bytes_; }
  bool empty() const { return size_ == 0; }
  QString ToQString() const { return QString::fromUtf8(bytes_, static_cast<qsizetype>(size_)); }

 private:
  char bytes_[3 * kUnits + 1] = {};
  std::size_t size_ = 0;
};

// Length in UTF-8 bytes of the longest prefix of `utf8` that fits in `units`
// code-page units, ending on a character boundary.
std::size_t FitCodePageUnits(std::string_view utf8, std::size_t units);

template <std::size_t Capacity>
void CodePageText<Capacity>::Set(std::string_view utf8) {
  size_ = FitCodePageUnits(utf8, kUnits);
  utf8.copy(bytes_, size_);
  bytes_[size_] = '\0';
}

// One listed file. In the recorder summary record `fileName` holds the
// recorder folder's name and `recordingDateText` the file count text.
struct CSortData {
  std::string fileName;                  // name as stored by the file system (UTF-8 bytes)
  CodePageText<25> recordingDateText;    // recording date, or the transfer date
  CodePageText<25> transferDateText;     // creation of the file on this PC
  CodePageText<10> lengthText;           // "0H05M07S"
  CodePageText<16> qualityText;          // "11kHz, 標準"
  // The two dates as numbers (yyyyMMddhhmmss), 0 when unknown. The date
  // columns sort by these, since a date text in the user's format (5/6/01,
  // 06.05.01) does not sort in date order by its characters.
  int64_t recordingKey = 0;
  int64_t transferKey = 0;
  // The length and the quality as numbers, 0 when unknown: the length in
  // seconds + 1 (hours have no leading zero: "10H" would sort before "2H"),
  // the quality as its sample rate in kHz x 1000 + the quality code, so that
  // 8 kHz comes before 11 kHz and 22 kHz.
  int64_t lengthKey = 0;
  int64_t qualityKey = 0;

  QString FileNameText() const { return QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())); }
};

// Which record field a list column shows.
enum ColumnField : int32_t {
  COL_NAME = 0,
  COL_RECDATE = 1,
  COL_XFERDATE = 2,
  COL_LENGTH = 3,
  COL_QUALITY = 4,
};
constexpr int kColumnFieldCount = 5;

// The sort state of the file list: a display position and a direction.
struct CSortInfo {
  int column = 0;
  bool descending = false;
};

// The document's records. Indices 0..255 live inside the table; higher
// indices are created on demand and kept in a deque, so that each record keeps
// its address and index for the document's lifetime and reaching any index
// costs constant time. Records are never removed: a rescan overwrites them
// from index 0 up.
class CSortDataTable {
 public:
  static constexpr int kFixedSlots = 256;

  // The record at `index` (>= 0), creating empty overflow records up to it.
  CSortData& GetRecord(int index);
  const CSortData* FindExisting(int index) const;

  // Highest overflow index created so far, -1 when there is none.
  int HighestOverflowIndex() const {
    return overflow_.empty() ? -1 : kFixedSlots + static_cast<int>(overflow_.size()) - 1;
  }
  int OverflowCount() const { return static_cast<int>(overflow_.size()); }

 private:
  std::array<CSortData, kFixedSlots> slots_{};
  std::deque<CSortData> overflow_;
};

// Builds a length text from seconds: whole hours without leading zeros, "H",
// two-digit minutes, "M", two-digit seconds, "S" (3725 s -> "1H02M05S").
std::string FormatLength(double seconds);

// Compares two date texts of the list after bringing them to a form that sorts
// by time: empty texts first, two-digit years given a century, 午前/午後 read as
// AM/PM when `languageCode` & 0x0F is 0, "AM 12"/"PM 12" read as hour 0, and
// one-digit hours given a leading zero. Returns -1, 0 or +1.
int CompareDateTexts(std::string_view a, std::string_view b, uint32_t languageCode);

// The sort comparison of the file list. A `sort.column` outside
// [0, columnCount) is reset to 0 (in `sort`). The field compared is the one
// shown at that position (`columnFields`). Returns -1, 0 or +1, negated when
// descending.
int CompareRecords(const CSortData& a, const CSortData& b, CSortInfo& sort,
                   const std::array<int32_t, 5>& columnFields, int columnCount, uint32_t languageCode);
