/*
 * Builds the list's date and time texts from the default locale's short formats, using yyyy/MM/dd
 * HH:mm when the date format spells names. It also turns date parts into sortable numbers and
 * schedule folder names into dates, moving impossible dates forward.
 */
#include "datetimetext.h"

#include <QTime>

DateTimeFormatter::DateTimeFormatter() : locale_() {
  dateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
  // Seconds are dropped from the locale's time format only when its date format is numeric;
  // otherwise both formats are replaced.
  if (IsNumericDateFormat(dateFormat_)) {
    timeFormat_ = TimeFormatWithoutSeconds(locale_.timeFormat(QLocale::ShortFormat));
  } else {
    dateFormat_ = QStringLiteral("yyyy/MM/dd");
    timeFormat_ = QStringLiteral("HH:mm");
  }
}

bool IsNumericDateFormat(const QString& format) {
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
      ++i;
      continue;
    }
    // A format letter is judged by its whole run: "MM" stays numeric, "MMM" or "dddd" outside
    // quotes makes the format non-numeric, and "'MMM'" is quoted text.
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    if (!quoted && (c == QLatin1Char('M') || c == QLatin1Char('d')) && run >= 3) {
      return false;
    }
    i += run;
  }
  return true;
}

int64_t DateTimeKey(const QDate& date, int hour, int minute, int second) {
  if (!date.isValid() || !QTime::isValid(hour, minute, second)) {
    return 0;
  }
  // Each part takes two decimal digits: 2024-03-05 14:07:09 gives 20240305140709.
  return ((((int64_t{date.year()} * 100 + date.month()) * 100 + date.day()) * 100 + hour) * 100 + minute) * 100 +
         second;
}

std::string DateTimeFormatter::FormatDateTime(const QDate& date, int hour, int minute, int second) const {
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) {
    return {};
  }
  const QString text = locale_.toString(date, dateFormat_) + QLatin1Char(' ') + locale_.toString(time, timeFormat_);
  return text.toStdString();
}

QString DateTimeFormatter::FormatDate(const QDate& date) const {
  return date.isValid() ? locale_.toString(date, dateFormat_) : QString();
}

QString TimeFormatWithoutSeconds(const QString& format) {
  QString out;
  out.reserve(format.size());
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
      out += c;
      continue;
    }
    if (!quoted && (c == QLatin1Char('s') || c == QLatin1Char('z'))) {
      // Drop the separator that led to this field ("HH:mm:ss" -> "HH:mm").
      while (!out.isEmpty()) {
        const QChar last = out.back();
        if (last.isLetter() || last == QLatin1Char('\'') || last == QLatin1Char(' ')) {
          break;
        }
        out.chop(1);
      }
      // Skips the rest of the seconds or fraction run, so "ss.zzz" is removed as a whole (its dot
      // goes too, as it is not a letter).
      while (i + 1 < format.size() && (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('z'))) {
        ++i;
      }
      continue;
    }
    out += c;
  }
  // Trimming removes the space a leading seconds field leaves: "ss HH" gives "HH".
  return out.trimmed();
}

QDate DateOfDateFolderName(const QString& name) {
  if (name.size() != 8) {
    return {};
  }
  for (const QChar c : name) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return {};
    }
  }
  // For example "20230231" steps through February 29, 30 and 31, then day 32 becomes day 1 of
  // month 3: 2023-03-01.
  int year = name.left(4).toInt();
  int month = name.mid(4, 2).toInt();
  int day = name.mid(6, 2).toInt();
  // Every step moves forward, and at most 12 * 32 steps reach a valid date
  // (year 0 does not exist, so it needs one year's worth of steps).
  for (int step = 0; step < 2000; ++step) {
    const QDate date(year, month, day);
    if (date.isValid()) {
      return date;
    }
    ++day;
    if (day > 31) {
      day = 1;
      ++month;
    }
    if (month > 12) {
      month = 1;
      ++year;
    }
  }
  return {};
}
