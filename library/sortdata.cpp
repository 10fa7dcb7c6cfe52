/*
 * Sorting support for the file list: measuring UTF-8 text in code-page units to fit fixed-size
 * fields, a record table with fixed slots and a growing overflow, a length formatter and the
 * record comparison. For the chosen column, CompareRecords compares the numeric keys when either
 * record has one and falls back to the display text otherwise. Date texts first pass through
 * CompareDateTexts, which rewrites them so that a plain byte comparison orders them.
 */
#include "sortdata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bytes of the UTF-8 character starting at `p` (1 for a stray byte) and the
// code-page units it takes: one for ASCII and half-width katakana
// (U+FF61..U+FF9F), two for every other character.
void MeasureChar(const unsigned char* p, std::size_t left, std::size_t& bytes, std::size_t& units) {
  // Lead bytes 0xF0-0xF4 take four bytes, other bytes from 0xE0 up take three, 0xC2-0xDF take two,
  // and everything else takes one. A sequence cut off by the end of the text also falls back to
  // one byte.
  const unsigned char c = p[0];
  std::size_t n = 1;
  if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
  } else if (c >= 0xE0) {
    n = 3;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  }
  if (n > left) {
    n = 1;
  }
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      n = 1;  // broken sequence: take the lead byte alone
      break;
    }
  }
  bytes = n;
  if (n == 1) {
    units = 1;
  } else if (n == 3) {
    // Only three-byte characters can be half-width katakana, so only they are decoded to test the
    // range.
    const unsigned cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    units = (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2;
  } else {
    units = 2;
  }
}


// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareBytes(std::string_view a, std::string_view b) {
  // std::string_view::compare uses char_traits<char>::compare, which compares
  // as unsigned char.
  return Sign(a.compare(b));
}

// Only ASCII A-Z fold to lower case, and other bytes compare as unsigned values; on a common
// prefix the shorter text sorts first.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) {
      return ca < cb ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr std::string_view kEmptyDate = "0000/00/00 00:00";

int CompareKeys(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Returns the byte length of the longest prefix whose units fit: "aé" with 2 units stops before é
// (1 + 2 > 2) and returns 1.
std::size_t FitCodePageUnits(std::string_view utf8, std::size_t units) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t pos = 0;
  std::size_t used = 0;
  while (pos < utf8.size()) {
    if (p[pos] == 0) {
      break;  // the text ends at its terminator, as it would in a C buffer
    }
    std::size_t bytes = 0;
    std::size_t cost = 0;
    MeasureChar(p + pos, utf8.size() - pos, bytes, cost);
    if (used + cost > units) {
      break;
    }
    used += cost;
    pos += bytes;
  }
  return pos;
}

// A negative index reads slot 0. An index past the fixed slots grows the overflow with default
// records up to that index.
CSortData& CSortDataTable::GetRecord(int index) {
  if (index < 0) {
    index = 0;
  }
  if (index < kFixedSlots) {
    return slots_[static_cast<std::size_t>(index)];
  }
  const auto overflowIndex = static_cast<std::size_t>(index - kFixedSlots);
  while (overflow_.size() <= overflowIndex) {
    overflow_.emplace_back();
  }
  return overflow_[overflowIndex];
}

// Unlike GetRecord, it never grows the table: it returns null for a negative index or one past the
// overflow.
const CSortData* CSortDataTable::FindExisting(int index) const {
  if (index < 0) {
    return nullptr;
  }
  if (index < kFixedSlots) {
    return &slots_[static_cast<std::size_t>(index)];
  }
  const auto overflowIndex = static_cast<std::size_t>(index - kFixedSlots);
  return overflowIndex < overflow_.size() ? &overflow_[overflowIndex] : nullptr;
}

std::string FormatLength(double seconds) {
  if (!(seconds >= 0.0)) {
    seconds = 0.0;  // negative or NaN: nothing to show
  }
  // 3725.9 s gives 1 hour with 125.9 s left, then 2 minutes and 5 seconds after truncation:
  // "1H02M05S".
  const double hours = std::trunc(seconds * (1.0 / 3600.0));
  const double rest = seconds - 3600.0 * hours;
  const double minutes = std::trunc(rest * (1.0 / 60.0));
  const double secs = std::trunc(rest - 60.0 * minutes);
  char text[48];
  std::snprintf(text, sizeof text, "%.0fH%02dM%02dS", hours, static_cast<int>(minutes), static_cast<int>(secs));
  return text;
}

int CompareDateTexts(std::string_view aIn, std::string_view bIn, uint32_t languageCode) {
  if (aIn.empty() && bIn.empty()) {
    return 0;
  }
  // An empty text takes the all-zero date form, so it goes through the same rewriting and byte
  // comparison.
  std::string a(aIn.empty() ? kEmptyDate : aIn);
  std::string b(bIn.empty() ? kEmptyDate : bIn);

  // Two-digit years: when either text starts "yy/", give every real date its century.
  if (a.find('/') == 2 || b.find('/') == 2) {
    for (std::string* t : {&a, &b}) {
      if (*t == kEmptyDate) {
        continue;
      }
      // Years below "80" become 20xx and the rest 19xx, so "79/..." gives "2079/..." and "85/..."
      // gives "1985/...".
      const bool before80 = t->compare(0, 2, "80") < 0;
      t->insert(0, before80 ? "20" : "19");
    }
  }

  // When the low four bits of languageCode are zero, the Japanese morning and afternoon markers
  // become AM and PM, so the steps below see one spelling.
  if ((languageCode & 0x0F) == 0) {
    for (std::string* t : {&a, &b}) {
      ReplaceAll(*t, "午前", "AM");
      ReplaceAll(*t, "午後", "PM");
    }
  }

  // Twelve o'clock sorts before one o'clock within its half of the day.
  for (std::string* t : {&a, &b}) {
    ReplaceAll(*t, "AM 12", "AM 0");
    ReplaceAll(*t, "PM 12", "PM 0");
  }

  // One-digit hours get a leading zero.
  for (std::string* t : {&a, &b}) {
    // The character two before the first colon is checked; unless it is '0' or '1', a '0' goes in
    // before the digit ahead of the colon. "AM 9:05" becomes "AM 09:05" and then sorts before "AM
    // 10:00".
    const std::size_t colon = t->find(':');
    if (colon != std::string::npos && colon >= 2) {
      const char c = (*t)[colon - 2];
      if (c != '0' && c != '1') {
        t->insert(colon - 1, "0");
      }
    }
  }
  return CompareBytes(a, b);
}

int CompareRecords(const CSortData& a, const CSortData& b, CSortInfo& sort,
                   const std::array<int32_t, 5>& columnFields, int columnCount, uint32_t languageCode) {
  // A sort column outside the first min(columnCount, 5) positions is reset to 0 in the caller's
  // CSortInfo.
  const int positions = std::min(columnCount, static_cast<int>(columnFields.size()));
  if (sort.column < 0 || sort.column >= positions) {
    sort.column = 0;
  }
  int result = 0;
  switch (columnFields[static_cast<std::size_t>(sort.column)]) {
    case COL_NAME:
      result = CompareNoCase(a.fileName, b.fileName);
      break;
    case COL_RECDATE:
      // A non-zero key on either side decides the order, with a missing key counting as 0; the
      // texts are compared only when both keys are 0.
      result = (a.recordingKey != 0 || b.recordingKey != 0)
                   ? CompareKeys(a.recordingKey, b.recordingKey)
                   : CompareDateTexts(a.recordingDateText.view(), b.recordingDateText.view(), languageCode);
      break;
    case COL_XFERDATE:
      result = (a.transferKey != 0 || b.transferKey != 0)
                   ? CompareKeys(a.transferKey, b.transferKey)
                   : CompareDateTexts(a.transferDateText.view(), b.transferDateText.view(), languageCode);
      break;
    case COL_LENGTH:
      result = (a.lengthKey != 0 || b.lengthKey != 0) ? CompareKeys(a.lengthKey, b.lengthKey)
                                                      : CompareBytes(a.lengthText.view(), b.lengthText.view());
      break;
    case COL_QUALITY:
      result = (a.qualityKey != 0 || b.qualityKey != 0) ? CompareKeys(a.qualityKey, b.qualityKey)
                                                        : CompareBytes(a.qualityText.view(), b.qualityText.view());
      // Equal quality keys fall back to the quality text to break the tie.
      if (result == 0) result = CompareBytes(a.qualityText.view(), b.qualityText.view());
      break;
    default:
      break;
  }
  return sort.descending ? -result : result;
}
