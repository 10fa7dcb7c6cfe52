// The string table: exact texts by id, deliberate gaps, and replacement by a
// resource pack.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "stringtable.h"

namespace {

// Each id must be reported by HasString and must also load exactly this UTF-8 text. Full-width and
// half-width katakana count as different texts, as the comments on 11017 and 11038 mark.
TEST(StringTable, TextsAreExactlyAsShown) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {10002, "エラー"},
      {57344, "Voxtide"},
      {61541, "Voxtide"},
      {11024, "ﾚｼﾞｽﾄﾘ内のﾛｹｰｼｮﾝ情報の読み出しｴﾗｰが発生しました。"},
      {11083, "IMA ADPCM Audio Codec が無効になっています。\nIMA ADPCM Audio Codec を有効にしてください。"},
      {11017, "Vocanto(%s)との通信でエラーが発生しました。"},  // full-width katakana
      {11038, "Vocanto(%s)との通信でｴﾗｰが発生しました。"},    // half-width katakana
      {11039, "%s の電池が無くなったため通信不能です。電池を交換してください。"},
      {11041, "Vocanto(%s)が接続されていません。"},
      {11051, "Vocanto(%s)の通信で予期しない異常が発生しました。"},
      {61570, "次の文字はフォルダー名に含めることができません。\n\n "},
      {61785, "ﾌｫﾙﾀﾞｰ%s以下をすべて削除します。\nよろしいですか?"},
      {61508, "全部で%d件あります。"},
      {61589, "残り %d Kバイト"},
      {61782, "%d時間%d分"},
      {61783, "ﾚｺｰﾃﾞｨﾝｸﾞ"},
      {32816, "録音ｳｲﾝﾄﾞｳを開きます。\nPCにﾀﾞｲﾚｸﾄ録音"},
      {59392, "ﾂｰﾙ ﾊﾞｰの 表示/非表示。\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
      {61686, "DEVICE DETECTOR"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(vx::HasString(c.id)) << c.id;
    EXPECT_EQ(vx::LoadString(c.id), QString::fromUtf8(c.text)) << c.id;
  }
  // For 509, only a non-empty text is required.
  EXPECT_FALSE(vx::LoadString(509).isEmpty()) << "the about box's notice";
}

TEST(StringTable, RecorderResults259And261HaveNoText) {
  // For ids absent from the table, HasString is false and LoadString gives an empty string.
  for (int id : {61634, 11042, 12345}) {
    EXPECT_FALSE(vx::HasString(id)) << id;
    EXPECT_TRUE(vx::LoadString(id).isEmpty()) << id;
  }
}

TEST(StringTable, AResourcePackReplacesTheTable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("voxtide-resources.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("# replacement texts\n"
             "11024\tFirst line\\nsecond\\tcolumn \\\\ end\r\n"
             "\n"
             "not a line\n"
             "abc\tno id\n"
             "61634\tNow present\n");
  file.close();

  // LoadResourcePack returns true once the file has been read.
  ASSERT_TRUE(vx::LoadResourcePack(path));
  EXPECT_EQ(vx::LoadString(11024), "First line\nsecond\tcolumn \\ end");
  EXPECT_EQ(vx::LoadString(61634), "Now present");
  EXPECT_FALSE(vx::HasString(10002)) << "the pack replaces the whole table";

  // An unreadable pack changes nothing.
  EXPECT_FALSE(vx::LoadResourcePack(dir.filePath("missing.txt")));
  EXPECT_EQ(vx::LoadString(61634), "Now present");

  // UseBuiltinStrings brings the built-in table back, and tests that run later in the same process
  // depend on it.
  vx::UseBuiltinStrings();
  EXPECT_EQ(vx::LoadString(10002), "エラー");
  EXPECT_FALSE(vx::HasString(61634));
}

}  // namespace
