// Writes a Qt Linguist translation source (.ts) holding every text the
// program translates: the string table (context "vx", disambiguation the
// string id) and the menu texts of the command table (context "vx.menu",
// disambiguation the command id or "popup N"), each with the translation the
// file already had for it.
//
//   vx_sync_translation translations/voxtide_en.ts en_US
//
// A text new to the table gets an empty, unfinished translation; a text whose
// Japanese changed keeps its old translation marked unfinished, so that it is
// not used (lrelease runs with -nounfinished) until someone checks it. Texts
// no longer in the tables are dropped. Strings that count something
// (vx::IsCountedString) are written with plural forms. Prints what needs a
// translation.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "stringtable.h"

namespace {

struct Message {
  QString context;
  QString source;
  QString comment;
  QString translation;
  QStringList forms;  // the plural forms of a counted string
  bool numerus = false;
  bool unfinished = true;
};

QString KeyOf(const QString& context, const QString& comment) { return context + QLatin1Char('\x1f') + comment; }

// The messages of an existing .ts, by context and disambiguation.
QHash<QString, Message> ReadExisting(const QString& path) {
  QHash<QString, Message> messages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return messages;
  }
  QXmlStreamReader xml(&file);
  QString context;
  Message current;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
        current.context = context;
        messages.insert(KeyOf(context, current.comment), current);
      }
      continue;
    }
    const auto name = xml.name();
    if (name == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (name == QLatin1String("message")) {
      current = Message{};
      current.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
    } else if (name == QLatin1String("source")) {
      current.source = xml.readElementText();
    } else if (name == QLatin1String("comment")) {
      current.comment = xml.readElementText();
    } else if (name == QLatin1String("translation")) {
      const auto type = xml.attributes().value(QLatin1String("type"));
      current.unfinished = type == QLatin1String("unfinished") || type == QLatin1String("obsolete") ||
                           type == QLatin1String("vanished");
      if (current.numerus) {
        while (xml.readNextStartElement()) {
          if (xml.name() == QLatin1String("numerusform")) {
            current.forms.append(xml.readElementText());
          } else {
            xml.skipCurrentElement();
          }
        }
      } else {
        current.translation = xml.readElementText();
      }
    }
  }
  if (xml.hasError()) {
    std::fprintf(stderr, "vx_sync_translation: %s: %s\n", qPrintable(path), qPrintable(xml.errorString()));
  }
  return messages;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: vx_sync_translation FILE.ts LANGUAGE (e.g. en_US)\n");
    return 2;
  }
  const QString path = args.at(1);
  const QHash<QString, Message> existing = ReadExisting(path);

  // Every text of the program, in table order.
  std::vector<Message> messages;
  const auto add = [&](const char* context, const QString& source, const QString& comment, bool numerus = false) {
    Message message;
    message.context = QString::fromLatin1(context);
    message.source = source;
    message.comment = comment;
    message.numerus = numerus;
    const auto old = existing.constFind(KeyOf(message.context, comment));
    if (old != existing.constEnd()) {
      if (numerus) {
        // A text that became counted starts its plural forms from the old one.
        message.forms = old->numerus ? old->forms : QStringList{old->translation};
      } else {
        message.translation = old->numerus ? old->forms.value(0) : old->translation;
      }
      const bool empty = numerus ? message.forms.join(QString()).isEmpty() : message.translation.isEmpty();
      message.unfinished = old->unfinished || old->source != source || old->numerus != numerus || empty;
    }
    messages.push_back(message);
  };
  for (int id : vx::BuiltinStringIds()) {
    add(vx::kStringContext, QString::fromUtf8(vx::BuiltinText(id)), QString::number(id), vx::IsCountedString(id));
  }
  for (int i = 0; i < vx::kMenuPopupCount; ++i) {
    const auto popup = static_cast<vx::MenuPopup>(i);
    add(vx::kMenuContext, vx::MenuPopupSourceTitle(popup), QString::fromLatin1(vx::MenuPopupComment(popup)));
  }
  for (const vx::CommandInfo& info : vx::CommandTable()) {
    if (info.menuText != nullptr) {
      add(vx::kMenuContext, vx::MenuSourceTextOf(info), QString::number(info.id));
    }
  }

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "vx_sync_translation: cannot write %s\n", qPrintable(path));
    return 1;
  }
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(4);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
  xml.writeStartElement(QStringLiteral("TS"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
  xml.writeAttribute(QStringLiteral("language"), args.at(2));
  xml.writeAttribute(QStringLiteral("sourcelanguage"), QStringLiteral("ja_JP"));
  int missing = 0;
  QString openContext;
  for (const Message& message : messages) {
    if (message.context != openContext) {
      if (!openContext.isEmpty()) xml.writeEndElement();
      xml.writeStartElement(QStringLiteral("context"));
      xml.writeTextElement(QStringLiteral("name"), message.context);
      openContext = message.context;
    }
    xml.writeStartElement(QStringLiteral("message"));
    if (message.numerus) xml.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
    xml.writeTextElement(QStringLiteral("source"), message.source);
    xml.writeTextElement(QStringLiteral("comment"), message.comment);
    xml.writeStartElement(QStringLiteral("translation"));
    if (message.unfinished) {
      xml.writeAttribute(QStringLiteral("type"), QStringLiteral("unfinished"));
      ++missing;
      std::printf("needs a translation: %s %s: %s\n", qPrintable(message.context), qPrintable(message.comment),
                  message.source.toUtf8().constData());
    }
    if (message.numerus) {
      for (const QString& form : message.forms) xml.writeTextElement(QStringLiteral("numerusform"), form);
    } else {
      xml.writeCharacters(message.translation);
    }
    xml.writeEndElement();  // translation
    xml.writeEndElement();  // message
  }
  if (!openContext.isEmpty()) xml.writeEndElement();
  xml.writeEndElement();  // TS
  xml.writeEndDocument();
  if (!file.commit()) {
    std::fprintf(stderr, "vx_sync_translation: cannot write %s\n", qPrintable(path));
    return 1;
  }
  std::printf("%s: %zu texts, %d without a finished translation\n", qPrintable(path), messages.size(), missing);
  return 0;
}
