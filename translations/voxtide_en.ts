<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
    <context>
        <name>vx</name>
        <message>
            <source>Voxtide</source>
            <comment>128</comment>
            <translation>Voxtide</translation>
        </message>
        <message>
            <source>この製品は、著作権に関する法律および国際条約により保護されています。この製品の全部または一部を無断で複製したり、無断で複製物を頒布すると、著作権の侵害となりますのでご注意ください。</source>
            <comment>509</comment>
            <translation>This product is protected by copyright law and international treaties. Copying all or any part of this product, or distributing copies of it, without permission infringes copyright.</translation>
        </message>
        <message>
            <source>Option</source>
            <comment>1001</comment>
            <translation>Options</translation>
        </message>
        <message>
            <source>エラー</source>
            <comment>10002</comment>
            <translation>Error</translation>
        </message>
        <message>
            <source>KERNEL32.DLLのﾛｰﾄﾞに失敗しました。</source>
            <comment>10501</comment>
            <translation>Failed to load KERNEL32.DLL.</translation>
        </message>
        <message>
            <source>KERNEL32.DLLの関数のﾛｰﾄﾞに失敗しました。</source>
            <comment>10504</comment>
            <translation>Failed to load the functions of KERNEL32.DLL.</translation>
        </message>
        <message>
            <source>ﾚｼﾞｽﾄﾘ内のﾛｹｰｼｮﾝ情報の読み出しｴﾗｰが発生しました。</source>
            <comment>11024</comment>
            <translation>An error occurred while reading the location information from the registry.</translation>
        </message>
        <message>
            <source>OS情報取得に失敗しました。</source>
            <comment>11030</comment>
            <translation>Failed to get the operating system information.</translation>
        </message>
        <message>
            <source>IMA ADPCM Audio Codec が無効になっています。
IMA ADPCM Audio Codec を有効にしてください。</source>
            <comment>11083</comment>
            <translation>The IMA ADPCM Audio Codec is disabled.
Please enable the IMA ADPCM Audio Codec.</translation>
        </message>
        <message>
            <source>Voxtide</source>
            <comment>57344</comment>
            <translation>Voxtide</translation>
        </message>
        <message>
            <source>転送のオプション</source>
            <comment>61525</comment>
            <translation>Transfer Options</translation>
        </message>
        <message>
            <source>Voxtide</source>
            <comment>61541</comment>
            <translation>Voxtide</translation>
        </message>
        <message>
            <source>オーディオ出力デバイスが見つかりません。サウンドカードがないか、オーディオ出力用のドライバが正しくインストールされていないかが考えられます。ご確認の上、再度実行してください。</source>
            <comment>61599</comment>
            <translation>No audio output device was found. Either there is no sound card or the audio output driver is not installed correctly. Please check and start the program again.</translation>
        </message>
        <message>
            <source>DEVICE DETECTOR</source>
            <comment>61686</comment>
            <translation>DEVICE DETECTOR</translation>
        </message>
        <message>
            <source>Vocanto(%s)が接続されていません。</source>
            <comment>11008</comment>
            <translation>Vocanto(%s) is not connected.</translation>
        </message>
        <message>
            <source>Vocanto(%s)に接続できません。</source>
            <comment>11009</comment>
            <translation>Cannot connect to Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)に接続できません。</source>
            <comment>11010</comment>
            <translation>Cannot connect to Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)のｶｰﾄﾞが不正です。</source>
            <comment>11011</comment>
            <translation>The card in Vocanto(%s) is not valid.</translation>
        </message>
        <message>
            <source>Vocanto(%s)にｶｰﾄﾞがありません。</source>
            <comment>11012</comment>
            <translation>There is no card in Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)から応答がありません。</source>
            <comment>11013</comment>
            <translation>Vocanto(%s) does not respond.</translation>
        </message>
        <message>
            <source>Vocanto(%s)から応答がありません。</source>
            <comment>11014</comment>
            <translation>Vocanto(%s) does not respond.</translation>
        </message>
        <message>
            <source>Vocanto(%s)のｶｰﾄﾞ空き容量が不足しています。</source>
            <comment>11015</comment>
            <translation>The card in Vocanto(%s) does not have enough free space.</translation>
        </message>
        <message>
            <source>Vocanto(%s)のｶｰﾄﾞが書込み禁止になっています。</source>
            <comment>11016</comment>
            <translation>The card in Vocanto(%s) is write-protected.</translation>
        </message>
        <message>
            <source>Vocanto(%s)との通信でエラーが発生しました。</source>
            <comment>11017</comment>
            <translation>An error occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)との通信でｴﾗｰが発生しました。</source>
            <comment>11038</comment>
            <translation>An error occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>%s の電池が無くなったため通信不能です。電池を交換してください。</source>
            <comment>11039</comment>
            <translation>Cannot communicate with %s because its battery is empty. Please replace the battery.</translation>
        </message>
        <message>
            <source>%s の電池が無くなったため通信不能です。電池を交換してください。</source>
            <comment>11040</comment>
            <translation>Cannot communicate with %s because its battery is empty. Please replace the battery.</translation>
        </message>
        <message>
            <source>Vocanto(%s)が接続されていません。</source>
            <comment>11041</comment>
            <translation>Vocanto(%s) is not connected.</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。</source>
            <comment>11046</comment>
            <translation>Failed to close the communication port of Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。</source>
            <comment>11047</comment>
            <translation>Failed to close the communication port of Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信で例外異常が発生しました。</source>
            <comment>11048</comment>
            <translation>An exception occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信で例外異常が発生しました。</source>
            <comment>11049</comment>
            <translation>An exception occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信で予期しない異常が発生しました。</source>
            <comment>11050</comment>
            <translation>An unexpected error occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>Vocanto(%s)の通信で予期しない異常が発生しました。</source>
            <comment>11051</comment>
            <translation>An unexpected error occurred while communicating with Vocanto(%s).</translation>
        </message>
        <message>
            <source>ｼｽﾃﾑ時刻の取得に失敗しました。</source>
            <comment>11058</comment>
            <translation>Failed to get the system time.</translation>
        </message>
        <message>
            <source>標準</source>
            <comment>11069</comment>
            <translation>Standard</translation>
        </message>
        <message>
            <source>長時間</source>
            <comment>11070</comment>
            <translation>Long play</translation>
        </message>
        <message>
            <source>高音質</source>
            <comment>11071</comment>
            <translation>High</translation>
        </message>
        <message>
            <source>Stereo</source>
            <comment>11072</comment>
            <translation>Stereo</translation>
        </message>
        <message>
            <source>Mono</source>
            <comment>11073</comment>
            <translation>Mono</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ</source>
            <comment>11074</comment>
            <translation>Recorder folder</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの件数</source>
            <comment>11075</comment>
            <translation>Files</translation>
        </message>
        <message>
            <source>件</source>
            <comment>11076</comment>
            <translation> files</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙ名の変更</source>
            <comment>11077</comment>
            <translation>Rename File</translation>
        </message>
        <message>
            <source>変更後ﾌｧｲﾙ名 ：</source>
            <comment>11078</comment>
            <translation>New file name:</translation>
        </message>
        <message>
            <source>既に同じ名前のﾌｧｲﾙ名があります。
ほかの名前を入力してください。</source>
            <comment>11079</comment>
            <translation>A file with the same name already exists.
Please enter another name.</translation>
        </message>
        <message>
            <source>ファイル名の変更に失敗しました。</source>
            <comment>11082</comment>
            <translation>Failed to rename the file.</translation>
        </message>
        <message numerus="yes">
            <source>全部で%d件あります。</source>
            <comment>61508</comment>
            <translation>
                <numerusform>%d file in total.</numerusform>
                <numerusform>%d files in total.</numerusform>
            </translation>
        </message>
        <message>
            <source>ﾌｧｲﾙ名</source>
            <comment>61512</comment>
            <translation>File name</translation>
        </message>
        <message>
            <source>録音開始時間</source>
            <comment>61513</comment>
            <translation>Recorded</translation>
        </message>
        <message>
            <source>転送日時</source>
            <comment>61514</comment>
            <translation>Transferred</translation>
        </message>
        <message>
            <source>録音時間</source>
            <comment>61515</comment>
            <translation>Length</translation>
        </message>
        <message>
            <source>音質</source>
            <comment>61516</comment>
            <translation>Quality</translation>
        </message>
        <message>
            <source>並べ替え</source>
            <comment>61523</comment>
            <translation>Sort By</translation>
        </message>
        <message>
            <source>早戻し</source>
            <comment>61446</comment>
            <translation>Rewind</translation>
        </message>
        <message>
            <source>停止</source>
            <comment>61447</comment>
            <translation>Stop</translation>
        </message>
        <message>
            <source>再生</source>
            <comment>61448</comment>
            <translation>Play</translation>
        </message>
        <message>
            <source>早送り</source>
            <comment>61449</comment>
            <translation>Fast forward</translation>
        </message>
        <message>
            <source>音量調整</source>
            <comment>61451</comment>
            <translation>Volume</translation>
        </message>
        <message>
            <source>時間軸</source>
            <comment>61453</comment>
            <translation>Time axis</translation>
        </message>
        <message>
            <source>ﾌﾙｽｹｰﾙ</source>
            <comment>61551</comment>
            <translation>Full scale</translation>
        </message>
        <message>
            <source>1分毎の表示</source>
            <comment>61552</comment>
            <translation>1-minute scale</translation>
        </message>
        <message>
            <source>10分毎の表示</source>
            <comment>61557</comment>
            <translation>10-minute scale</translation>
        </message>
        <message>
            <source>30分毎の表示</source>
            <comment>61567</comment>
            <translation>30-minute scale</translation>
        </message>
        <message>
            <source>1時間毎の表示</source>
            <comment>61611</comment>
            <translation>1-hour scale</translation>
        </message>
        <message>
            <source>時間軸調整</source>
            <comment>61612</comment>
            <translation>Time axis zoom</translation>
        </message>
        <message>
            <source>%sファイルの再生中</source>
            <comment>61600</comment>
            <translation>Playing %s file</translation>
        </message>
        <message>
            <source>早戻し中</source>
            <comment>61602</comment>
            <translation>Rewinding</translation>
        </message>
        <message>
            <source>早送り中</source>
            <comment>61603</comment>
            <translation>Fast forwarding</translation>
        </message>
        <message>
            <source>転送中</source>
            <comment>61605</comment>
            <translation>Transferring</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙを削除しています</source>
            <comment>61608</comment>
            <translation>Deleting files</translation>
        </message>
        <message>
            <source>音声ﾌｫﾙﾀﾞｰ</source>
            <comment>61454</comment>
            <translation>Voice Folders</translation>
        </message>
        <message>
            <source>転送ﾌｧｲﾙﾄﾚｲ</source>
            <comment>61455</comment>
            <translation>Transfer Tray</translation>
        </message>
        <message>
            <source>A ﾌｫﾙﾀﾞｰ</source>
            <comment>61458</comment>
            <translation>Folder A</translation>
        </message>
        <message>
            <source>B ﾌｫﾙﾀﾞｰ</source>
            <comment>61459</comment>
            <translation>Folder B</translation>
        </message>
        <message>
            <source>ｽｹｼﾞｭｰﾙ</source>
            <comment>61460</comment>
            <translation>Schedule</translation>
        </message>
        <message>
            <source>フォルダーを指定してください</source>
            <comment>61461</comment>
            <translation>Please choose a folder.</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ</source>
            <comment>61498</comment>
            <translation>Recorder folder</translation>
        </message>
        <message>
            <source>ｷｬﾝｾﾙ</source>
            <comment>61558</comment>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <comment>61559</comment>
            <translation>OK</translation>
        </message>
        <message>
            <source>移動先ﾌｫﾙﾀﾞｰを選択してください。</source>
            <comment>61560</comment>
            <translation>Choose the destination folder.</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰへ移動</source>
            <comment>61561</comment>
            <translation>Move to Folder</translation>
        </message>
        <message>
            <source>次の文字はフォルダー名に含めることができません。

 </source>
            <comment>61570</comment>
            <translation>A folder name cannot contain any of these characters:

 </translation>
        </message>
        <message>
            <source>フォルダー名を入力してください。</source>
            <comment>61571</comment>
            <translation>Please enter a folder name.</translation>
        </message>
        <message>
            <source>ファイルをコピーしています．．．</source>
            <comment>61649</comment>
            <translation>Copying files...</translation>
        </message>
        <message>
            <source>ファイルを移動しています．．．</source>
            <comment>61650</comment>
            <translation>Moving files...</translation>
        </message>
        <message>
            <source>ファイルを削除しています．．．</source>
            <comment>61651</comment>
            <translation>Deleting files...</translation>
        </message>
        <message>
            <source>ﾚｺｰﾃﾞｨﾝｸﾞ</source>
            <comment>61783</comment>
            <translation>Recordings</translation>
        </message>
        <message>
            <source>既に同じ名前のﾌｫﾙﾀﾞｰ名があります。
ほかの名前を入力してください。</source>
            <comment>61784</comment>
            <translation>A folder with the same name already exists.
Please enter another name.</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰ%s以下をすべて削除します。
よろしいですか?</source>
            <comment>61785</comment>
            <translation>Folder %s and everything in it will be deleted.
Do you want to continue?</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰ%sの削除に失敗しました。</source>
            <comment>61786</comment>
            <translation>Failed to delete folder %s.</translation>
        </message>
        <message>
            <source>この名前は予約ﾌｫﾙﾀﾞｰ名です。
ほかの名前を入力してください。</source>
            <comment>61787</comment>
            <translation>This name is reserved for a folder of the program.
Please enter another name.</translation>
        </message>
        <message>
            <source>ファイルを転送しています</source>
            <comment>61585</comment>
            <translation>Transferring Files</translation>
        </message>
        <message>
            <source>転送中にエラーが発生しました。</source>
            <comment>61587</comment>
            <translation>An error occurred during the transfer.</translation>
        </message>
        <message>
            <source>'%s' へ</source>
            <comment>61588</comment>
            <translation>To '%s'</translation>
        </message>
        <message>
            <source>残り %d Kバイト</source>
            <comment>61589</comment>
            <translation>%d KB left</translation>
        </message>
        <message>
            <source>'%s' から</source>
            <comment>61591</comment>
            <translation>From '%s'</translation>
        </message>
        <message>
            <source>レコーダー内のファイル%sを削除してもよろしいですか？</source>
            <comment>61597</comment>
            <translation>Delete the files%s on the recorder?</translation>
        </message>
        <message>
            <source>転送の準備をしています。</source>
            <comment>61722</comment>
            <translation>Preparing the transfer.</translation>
        </message>
        <message>
            <source>ﾃﾞｨｽｸの容量が足りないため、転送を中止しました。</source>
            <comment>61789</comment>
            <translation>The transfer was stopped because the disk is full.</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰの256番目以降の録音%s件は転送できませんでした。
ﾚｺｰﾀﾞｰ内の録音を減らしてから、もう一度転送してください。</source>
            <comment>61901</comment>
            <translation>%s recordings from the 256th of a folder on could not be transferred.
Delete some recordings on the recorder and transfer again.</translation>
        </message>
        <message>
            <source>%sには、パソコンに転送されていない録音があるため、それらの録音はﾚｺｰﾀﾞｰに残しました。</source>
            <comment>61902</comment>
            <translation>%s holds recordings that are not on the PC yet, so those recordings were kept on the recorder.</translation>
        </message>
        <message>
            <source>次の録音は転送されていません:</source>
            <comment>61913</comment>
            <translation>These recordings were not transferred:</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰの録音一覧を読めませんでした。%s</source>
            <comment>61914</comment>
            <translation>Could not read the recorder's list of recordings. %s</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰの録音を開けませんでした。%s</source>
            <comment>61915</comment>
            <translation>Could not open the recording on the recorder. %s</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰの録音を読めませんでした。%s</source>
            <comment>61916</comment>
            <translation>Could not read the recording on the recorder. %s</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙ '%s' を書き込めませんでした: %s</source>
            <comment>61917</comment>
            <translation>Could not write file '%s': %s</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰが予期しない応答 (%s) を返しました。</source>
            <comment>61918</comment>
            <translation>The recorder gave an unexpected answer (%s).</translation>
        </message>
        <message>
            <source>%s の録音</source>
            <comment>61919</comment>
            <translation>Recordings of %s</translation>
        </message>
        <message>
            <source>%s の残りの録音 %s 件</source>
            <comment>61920</comment>
            <translation>%s: %s remaining recordings</translation>
        </message>
        <message>
            <source>別の転送が実行中です。終わってからもう一度転送してください。</source>
            <comment>61921</comment>
            <translation>Another transfer is running. Transfer again when it has finished.</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰの %s から転送済みの録音 %s 件を削除しました。</source>
            <comment>61922</comment>
            <translation>From %s on the recorder, %s transferred recordings were deleted.</translation>
        </message>
        <message>
            <source>%sの一覧を確かめられなかったため、そこではﾚｺｰﾀﾞｰ内のファイルを削除しませんでした。</source>
            <comment>61923</comment>
            <translation>The list of %s could not be checked, so no files were deleted there on the recorder.</translation>
        </message>
        <message>
            <source>%sの内容が削除中に変わったため、残りの録音はﾚｺｰﾀﾞｰに残しました。</source>
            <comment>61924</comment>
            <translation>The contents of %s changed during the deletion, so the remaining recordings were kept on the recorder.</translation>
        </message>
        <message>
            <source>別の転送が終わるのを待っています...</source>
            <comment>61925</comment>
            <translation>Waiting for another transfer to finish...</translation>
        </message>
        <message>
            <source>ほか %s 件</source>
            <comment>61926</comment>
            <translation>and %s more</translation>
        </message>
        <message>
            <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾌｧｲﾙは音声ﾌｧｲﾙ (.wav, .dss) ではないため、何も貼り付けませんでした。</source>
            <comment>61940</comment>
            <translation>Nothing was pasted: the files on the clipboard are not voice files (.wav, .dss).</translation>
        </message>
        <message>
            <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞからﾌｧｲﾙを読み取れなかったため、何も貼り付けませんでした。</source>
            <comment>61941</comment>
            <translation>Nothing was pasted: the files could not be read from the clipboard.</translation>
        </message>
        <message>
            <source>貼り付け先のﾌｫﾙﾀﾞｰが選択されていないため、何も貼り付けませんでした。</source>
            <comment>61942</comment>
            <translation>Nothing was pasted: no destination folder is selected.</translation>
        </message>
        <message>
            <source>ﾌｯﾄﾍﾟﾀﾞﾙ</source>
            <comment>62100</comment>
            <translation>Foot Pedal</translation>
        </message>
        <message>
            <source>使用するﾃﾞﾊﾞｲｽ:</source>
            <comment>62101</comment>
            <translation>Device to use:</translation>
        </message>
        <message>
            <source>自動 (対応しているﾌｯﾄﾍﾟﾀﾞﾙ)</source>
            <comment>62102</comment>
            <translation>Automatic (supported foot pedals)</translation>
        </message>
        <message>
            <source>左ﾍﾟﾀﾞﾙ: 踏んでいる間巻き戻し
中ﾍﾟﾀﾞﾙ: 踏んでいる間再生
右ﾍﾟﾀﾞﾙ: 踏んでいる間早送り</source>
            <comment>62103</comment>
            <translation>Left pedal: rewind while held
Middle pedal: play while held
Right pedal: fast-forward while held</translation>
        </message>
        <message>
            <source>ﾌｯﾄﾍﾟﾀﾞﾙ &quot;%s&quot; (%s) を開く権限がありません。

/etc/udev/rules.d/70-voxtide-pedal.rules に udev のﾙｰﾙを置いてからﾍﾟﾀﾞﾙを差し直してください。ﾙｰﾙの内容はﾍﾙﾌﾟの「ﾌｯﾄﾍﾟﾀﾞﾙ」にあります。</source>
            <comment>62104</comment>
            <translation>No permission to open the foot pedal &quot;%s&quot; (%s).

Put the udev rule in /etc/udev/rules.d/70-voxtide-pedal.rules and plug the pedal in again. The rule is in the help, section &quot;Foot Pedal&quot;.</translation>
        </message>
        <message>
            <source>ﾌｯﾄﾍﾟﾀﾞﾙ &quot;%s&quot; を開けません: %s</source>
            <comment>62105</comment>
            <translation>Cannot open the foot pedal &quot;%s&quot;: %s</translation>
        </message>
        <message>
            <source>Voxtideのﾊﾞｰｼﾞｮﾝ情報</source>
            <comment>61950</comment>
            <translation>About Voxtide</translation>
        </message>
        <message>
            <source>警告 ：</source>
            <comment>61951</comment>
            <translation>Warning:</translation>
        </message>
        <message>
            <source>Voxtide ﾍﾙﾌﾟ</source>
            <comment>61952</comment>
            <translation>Voxtide Help</translation>
        </message>
        <message>
            <source>&lt;h3&gt;ﾍﾙﾌﾟ ﾌｧｲﾙが見つかりません。&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;</source>
            <comment>61953</comment>
            <translation>&lt;h3&gt;The help file was not found.&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;</translation>
        </message>
        <message>
            <source>無題</source>
            <comment>61954</comment>
            <translation>Untitled</translation>
        </message>
        <message>
            <source>ﾂｰﾙ ﾊﾞｰ</source>
            <comment>61955</comment>
            <translation>Toolbar</translation>
        </message>
        <message>
            <source>再生ｺﾝﾄﾛｰﾗ</source>
            <comment>61956</comment>
            <translation>Play Controls</translation>
        </message>
        <message>
            <source>転送後に元の音声ﾌｧｲﾙを削除する</source>
            <comment>61957</comment>
            <translation>Delete the original voice files after a transfer</translation>
        </message>
        <message>
            <source>Vocanto R-5 を検出後、全ての音声ﾌｧｲﾙを転送する</source>
            <comment>61958</comment>
            <translation>Transfer all voice files when a Vocanto R-5 is detected</translation>
        </message>
        <message>
            <source>削除</source>
            <comment>61959</comment>
            <translation>Delete</translation>
        </message>
        <message>
            <source>自動転送</source>
            <comment>61960</comment>
            <translation>Automatic transfer</translation>
        </message>
        <message>
            <source>転送</source>
            <comment>61961</comment>
            <translation>Transfer</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの名前を変更...</source>
            <comment>61962</comment>
            <translation>Rename File...</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰへ移動...</source>
            <comment>61963</comment>
            <translation>Move to Folder...</translation>
        </message>
        <message>
            <source>削除</source>
            <comment>61964</comment>
            <translation>Delete</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰ作成</source>
            <comment>61965</comment>
            <translation>New Folder</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰ名変更</source>
            <comment>61966</comment>
            <translation>Rename Folder</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰ削除</source>
            <comment>61967</comment>
            <translation>Delete Folder</translation>
        </message>
        <message>
            <source>新規ﾌｫﾙﾀﾞｰの作成</source>
            <comment>61968</comment>
            <translation>New Folder</translation>
        </message>
        <message>
            <source>新規ﾌｫﾙﾀﾞｰ名：</source>
            <comment>61969</comment>
            <translation>New folder name:</translation>
        </message>
        <message>
            <source>ﾀﾞｲｱﾛｸﾞ</source>
            <comment>61970</comment>
            <translation>Dialog</translation>
        </message>
        <message>
            <source>日付/時刻の送信</source>
            <comment>61971</comment>
            <translation>Send Date/Time</translation>
        </message>
        <message>
            <source>日付</source>
            <comment>61972</comment>
            <translation>Date</translation>
        </message>
        <message>
            <source>時刻</source>
            <comment>61973</comment>
            <translation>Time</translation>
        </message>
        <message>
            <source>A ﾌｫﾙﾀﾞｰ の転送</source>
            <comment>61974</comment>
            <translation>Transfer Folder A</translation>
        </message>
        <message>
            <source>B ﾌｫﾙﾀﾞｰ の転送</source>
            <comment>61975</comment>
            <translation>Transfer Folder B</translation>
        </message>
        <message>
            <source>ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰの転送</source>
            <comment>61976</comment>
            <translation>Transfer Schedule Folder</translation>
        </message>
        <message>
            <source>開く</source>
            <comment>61977</comment>
            <translation>Open</translation>
        </message>
        <message>
            <source>全て転送</source>
            <comment>61978</comment>
            <translation>Transfer All</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの転送</source>
            <comment>61979</comment>
            <translation>Transfer Files</translation>
        </message>
        <message>
            <source>検出されたﾚｺｰﾀﾞｰから転送を行いますか？</source>
            <comment>61980</comment>
            <translation>Transfer the recordings from the detected recorder?</translation>
        </message>
        <message>
            <source>録音ウィンドウ</source>
            <comment>61981</comment>
            <translation>Direct Recording</translation>
        </message>
        <message>
            <source>閉じる</source>
            <comment>61982</comment>
            <translation>Close</translation>
        </message>
        <message>
            <source>再生位置</source>
            <comment>61983</comment>
            <translation>Position</translation>
        </message>
        <message>
            <source>録音時間</source>
            <comment>61984</comment>
            <translation>Length</translation>
        </message>
        <message>
            <source>音量</source>
            <comment>61985</comment>
            <translation>Volume</translation>
        </message>
        <message>
            <source>--transfer には A、B、S または all を指定してください</source>
            <comment>61986</comment>
            <translation>--transfer needs A, B, S or all</translation>
        </message>
        <message>
            <source>--transfer に指定できるのは A、B、S または all です (&quot;%s&quot; は指定できません)</source>
            <comment>61987</comment>
            <translation>--transfer takes A, B, S or all (not &quot;%s&quot;)</translation>
        </message>
        <message>
            <source>--to にはﾌｫﾙﾀﾞｰを指定してください</source>
            <comment>61988</comment>
            <translation>--to needs a folder</translation>
        </message>
        <message>
            <source>不明な引数 &quot;%s&quot; です</source>
            <comment>61989</comment>
            <translation>unknown argument &quot;%s&quot;</translation>
        </message>
        <message>
            <source>--transfer がありません</source>
            <comment>61990</comment>
            <translation>--transfer is missing</translation>
        </message>
        <message>
            <source>変換ﾗｲﾌﾞﾗﾘ libratebridge.so を %s から読み込めません</source>
            <comment>61991</comment>
            <translation>cannot load the converter library libratebridge.so from %s</translation>
        </message>
        <message>
            <source>%s に音声ﾌｫﾙﾀﾞｰを作成できません</source>
            <comment>61992</comment>
            <translation>cannot make the voice folders in %s</translation>
        </message>
        <message>
            <source>音声ﾌｫﾙﾀﾞｰ %s をﾛｯｸできません: %s</source>
            <comment>61993</comment>
            <translation>cannot lock the voice folders %s: %s</translation>
        </message>
        <message>
            <source>中断しました。転送したﾌｧｲﾙはありません</source>
            <comment>61994</comment>
            <translation>Interrupted. No file was transferred</translation>
        </message>
        <message>
            <source>中断しました。書き込み中のﾌｧｲﾙは削除し、転送を終えたﾌｧｲﾙは残しました</source>
            <comment>61995</comment>
            <translation>Interrupted. The file being written was removed, the files already transferred were kept</translation>
        </message>
        <message>
            <source>%s 件のﾌｧｲﾙを転送しました</source>
            <comment>61996</comment>
            <translation>Transferred %s files</translation>
        </message>
        <message>
            <source>%s は %s として保存しました</source>
            <comment>61997</comment>
            <translation>%s was saved as %s</translation>
        </message>
        <message>
            <source>(vxp --help を参照してください)</source>
            <comment>61998</comment>
            <translation>(see vxp --help)</translation>
        </message>
        <message>
            <source>--import には取り込むﾌｧｲﾙまたはﾌｫﾙﾀﾞｰを指定してください</source>
            <comment>62200</comment>
            <translation>--import needs the files or folders to import</translation>
        </message>
        <message>
            <source>%s → %s</source>
            <comment>62201</comment>
            <translation>%s → %s</translation>
        </message>
        <message>
            <source>%s は取り込み済みです (%s)</source>
            <comment>62202</comment>
            <translation>%s is already imported (%s)</translation>
        </message>
        <message>
            <source>%s を取り込めません: %s</source>
            <comment>62203</comment>
            <translation>Cannot import %s: %s</translation>
        </message>
        <message>
            <source>取り込み %s 件、取り込み済み %s 件、失敗 %s 件</source>
            <comment>62204</comment>
            <translation>Imported %s, already there %s, failed %s</translation>
        </message>
        <message>
            <source>取り込めたﾌｧｲﾙはありません</source>
            <comment>62205</comment>
            <translation>No file could be imported</translation>
        </message>
        <message>
            <source>取り込めるﾌｧｲﾙ (.dss または音声ﾌｧｲﾙ) が見つかりません</source>
            <comment>62206</comment>
            <translation>No file to import (.dss or voice file) was found</translation>
        </message>
        <message>
            <source>取り込み先ﾌｫﾙﾀﾞｰ %s を使用できません</source>
            <comment>62207</comment>
            <translation>Cannot use the destination folder %s</translation>
        </message>
        <message>
            <source>中断しました。書き込み中のﾌｧｲﾙは削除し、取り込みを終えたﾌｧｲﾙは残しました</source>
            <comment>62208</comment>
            <translation>Interrupted. The file being written was removed; the files already imported were kept</translation>
        </message>
        <message>
            <source>取り込み先: %s</source>
            <comment>62209</comment>
            <translation>Destination: %s</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙが見つかりません</source>
            <comment>62210</comment>
            <translation>File not found</translation>
        </message>
        <message>
            <source>通常のﾌｧｲﾙではありません (ﾘﾝｸ、ﾌｫﾙﾀﾞｰなど)</source>
            <comment>62211</comment>
            <translation>Not a regular file (a link, a folder or the like)</translation>
        </message>
        <message>
            <source>DSS 形式のﾌｧｲﾙではありません</source>
            <comment>62212</comment>
            <translation>Not a DSS file</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙが壊れています</source>
            <comment>62213</comment>
            <translation>The file is damaged</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙが途中で切れています</source>
            <comment>62214</comment>
            <translation>The file is cut off</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙを読み込めません</source>
            <comment>62215</comment>
            <translation>Cannot read the file</translation>
        </message>
        <message>
            <source>読み込み中にﾌｧｲﾙが変更されました</source>
            <comment>62216</comment>
            <translation>The file changed while it was being read</translation>
        </message>
        <message>
            <source>音声ﾌｧｲﾙではありません</source>
            <comment>62217</comment>
            <translation>Not a voice file</translation>
        </message>
        <message>
            <source>'%s' を変換できませんでした。
%s</source>
            <comment>62218</comment>
            <translation>Could not convert '%s'.
%s</translation>
        </message>
        <message>
            <source>DSS ﾃﾞｺｰﾀﾞｰ (FFmpeg のﾗｲﾌﾞﾗﾘｰ) を読み込めません</source>
            <comment>62219</comment>
            <translation>Could not load the DSS decoder (FFmpeg's libraries)</translation>
        </message>
        <message>
            <source>速度</source>
            <comment>62000</comment>
            <translation>Speed</translation>
        </message>
        <message>
            <source>再生速度 (50%～200%、音の高さは変わりません)</source>
            <comment>62004</comment>
            <translation>Playing speed (50% to 200%, the pitch stays the same)</translation>
        </message>
        <message>
            <source>再生</source>
            <comment>62005</comment>
            <translation>Playback</translation>
        </message>
        <message>
            <source>停止後に再生を再開するとき戻る秒数:</source>
            <comment>62006</comment>
            <translation>Seconds to go back when resuming after a stop:</translation>
        </message>
        <message>
            <source> 秒</source>
            <comment>62007</comment>
            <translation> s</translation>
        </message>
        <message>
            <source>「%s」を再生できません。ﾌｧｲﾙが壊れているか、再生できない形式です。</source>
            <comment>62011</comment>
            <translation>&quot;%s&quot; cannot be played: the file is damaged or in a format that cannot be played.</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの置き換え</source>
            <comment>61903</comment>
            <translation>Replace File</translation>
        </message>
        <message>
            <source>'%s' という名前のﾌｧｲﾙが既にあります。
置き換えますか?</source>
            <comment>61904</comment>
            <translation>A file named '%s' already exists.
Do you want to replace it?</translation>
        </message>
        <message>
            <source>置き換える</source>
            <comment>61905</comment>
            <translation>Replace</translation>
        </message>
        <message>
            <source>ｽｷｯﾌﾟ</source>
            <comment>61906</comment>
            <translation>Skip</translation>
        </message>
        <message>
            <source>両方残す</source>
            <comment>61907</comment>
            <translation>Keep Both</translation>
        </message>
        <message>
            <source>以降すべてに適用</source>
            <comment>61908</comment>
            <translation>Do this for all remaining files</translation>
        </message>
        <message>
            <source>'%s' を完全に削除しますか?</source>
            <comment>61909</comment>
            <translation>Permanently delete '%s'?</translation>
        </message>
        <message>
            <source>選択された %s 個のﾌｧｲﾙを完全に削除しますか?</source>
            <comment>61910</comment>
            <translation>Permanently delete the %s selected files?</translation>
        </message>
        <message>
            <source>'%s' を処理できませんでした。
%s</source>
            <comment>61911</comment>
            <translation>Could not process '%s'.
%s</translation>
        </message>
        <message>
            <source>録音ﾌｧｲﾙ %s を作成できないため、録音を中止しました。</source>
            <comment>61912</comment>
            <translation>Recording stopped because the recording file %s could not be created.</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの名前を入力してください。</source>
            <comment>61774</comment>
            <translation>Please enter a file name.</translation>
        </message>
        <message>
            <source>入力できない文字が含まれています。</source>
            <comment>61775</comment>
            <translation>The name contains characters that cannot be used.</translation>
        </message>
        <message>
            <source>同じ名前のﾌｧｲﾙが存在します。</source>
            <comment>61776</comment>
            <translation>A file with the same name already exists.</translation>
        </message>
        <message>
            <source>ﾊｰﾄﾞﾃﾞｨｽｸの容量が足りません</source>
            <comment>61777</comment>
            <translation>Not enough space on the hard disk</translation>
        </message>
        <message>
            <source>録音可能時間が残り%sになりました</source>
            <comment>61778</comment>
            <translation>Recording time left: %s</translation>
        </message>
        <message>
            <source>%d分</source>
            <comment>61779</comment>
            <translation>%d min</translation>
        </message>
        <message>
            <source>%d秒</source>
            <comment>61780</comment>
            <translation>%d s</translation>
        </message>
        <message>
            <source>%d時間</source>
            <comment>61781</comment>
            <translation>%d h</translation>
        </message>
        <message>
            <source>%d時間%d分</source>
            <comment>61782</comment>
            <translation>%d h %d min</translation>
        </message>
        <message>
            <source>ファイル名：</source>
            <comment>62500</comment>
            <translation>File name:</translation>
        </message>
        <message>
            <source>音質選択</source>
            <comment>62501</comment>
            <translation>Quality</translation>
        </message>
        <message>
            <source>録音時間</source>
            <comment>62502</comment>
            <translation>Recording time</translation>
        </message>
        <message>
            <source>録音</source>
            <comment>62503</comment>
            <translation>Record</translation>
        </message>
        <message>
            <source>一時停止</source>
            <comment>62504</comment>
            <translation>Pause</translation>
        </message>
        <message>
            <source>停止</source>
            <comment>62505</comment>
            <translation>Stop</translation>
        </message>
        <message>
            <source>録音レベル</source>
            <comment>62506</comment>
            <translation>Recording level</translation>
        </message>
        <message>
            <source>Rec</source>
            <comment>62507</comment>
            <translation>Rec</translation>
        </message>
        <message>
            <source>Pause</source>
            <comment>62508</comment>
            <translation>Pause</translation>
        </message>
        <message>
            <source>Stop</source>
            <comment>62509</comment>
            <translation>Stop</translation>
        </message>
        <message>
            <source>ﾀﾞｲﾚｸﾄ録音</source>
            <comment>62510</comment>
            <translation>Direct Recording</translation>
        </message>
        <message>
            <source>録音時間が残り**分になりました</source>
            <comment>62511</comment>
            <translation>Recording time left: ** min</translation>
        </message>
        <message>
            <source>表示言語</source>
            <comment>62512</comment>
            <translation>Interface language</translation>
        </message>
        <message>
            <source>自動 (デスクトップの言語設定に従う)</source>
            <comment>62513</comment>
            <translation>Automatic (the desktop's language)</translation>
        </message>
        <message>
            <source>日本語</source>
            <comment>62514</comment>
            <translation>Japanese</translation>
        </message>
        <message>
            <source>English</source>
            <comment>62515</comment>
            <translation>English</translation>
        </message>
        <message>
            <source>変更は次回の起動時に有効になります。</source>
            <comment>62516</comment>
            <translation>The change takes effect the next time Voxtide starts.</translation>
        </message>
        <message>
            <source>ディクテーション コンパニオン</source>
            <comment>62517</comment>
            <translation>Dictation Companion</translation>
        </message>
        <message>
            <source>転送が終了しました</source>
            <comment>62550</comment>
            <translation>Transfer finished</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰのﾌｧｲﾙを削除しました</source>
            <comment>62551</comment>
            <translation>Recorder files deleted</translation>
        </message>
        <message>
            <source>取り込みが終了しました</source>
            <comment>62552</comment>
            <translation>Import finished</translation>
        </message>
        <message>
            <source>録音が終了しました</source>
            <comment>62553</comment>
            <translation>Recording finished</translation>
        </message>
        <message>
            <source>%s個のﾌｧｲﾙ - %s</source>
            <comment>62554</comment>
            <translation>%s files - %s</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰを表示</source>
            <comment>62555</comment>
            <translation>Show Folder</translation>
        </message>
        <message>
            <source>元のﾌｧｲﾙが見つかりません。
[最新の情報に更新] (F5) で一覧を更新してから、もう一度お試しください。</source>
            <comment>62600</comment>
            <translation>The file is no longer there.
Refresh the list (F5) and try again.</translation>
        </message>
        <message>
            <source>このﾌｫﾙﾀﾞｰのﾌｧｲﾙ名は変更できません。
ﾌｫﾙﾀﾞｰへの書き込みが許可されているか確認してください。</source>
            <comment>62601</comment>
            <translation>Files in this folder cannot be renamed.
Check that the folder may be written to.</translation>
        </message>
        <message>
            <source>今あるﾌｧｲﾙ:  %s、%s</source>
            <comment>62602</comment>
            <translation>File in the folder:  %s, %s</translation>
        </message>
        <message>
            <source>新しいﾌｧｲﾙ:  %s、%s</source>
            <comment>62603</comment>
            <translation>New file:  %s, %s</translation>
        </message>
        <message>
            <source>%s ﾊﾞｲﾄ</source>
            <comment>62604</comment>
            <translation>%s bytes</translation>
        </message>
        <message numerus="yes">
            <source>ﾌｫﾙﾀﾞｰ%s以下をすべて削除します。
中にあるﾌｧｲﾙ %d 個も完全に削除されます。
よろしいですか?</source>
            <comment>62605</comment>
            <translation>
                <numerusform>Folder %s and everything in it will be deleted.
The %d file in it will be deleted permanently.
Do you want to continue?</numerusform>
                <numerusform>Folder %s and everything in it will be deleted.
All %d files in it will be deleted permanently.
Do you want to continue?</numerusform>
            </translation>
        </message>
        <message>
            <source>yyyy/MM/dd</source>
            <comment>62606</comment>
            <translation>MMM d, yyyy</translation>
        </message>
        <message>
            <source>転送できませんでした</source>
            <comment>62556</comment>
            <translation>Transfer failed</translation>
        </message>
        <message numerus="yes">
            <source>%d個のﾌｧｲﾙを転送しました - %s</source>
            <comment>62560</comment>
            <translation>
                <numerusform>%d file transferred - %s</numerusform>
                <numerusform>%d files transferred - %s</numerusform>
            </translation>
        </message>
        <message>
            <source>新しく転送するﾌｧｲﾙはありませんでした。</source>
            <comment>62561</comment>
            <translation>Nothing new to transfer.</translation>
        </message>
        <message>
            <source>転送を中止しました。</source>
            <comment>62562</comment>
            <translation>Transfer cancelled.</translation>
        </message>
        <message>
            <source>転送できませんでした。</source>
            <comment>62563</comment>
            <translation>The transfer failed.</translation>
        </message>
        <message>
            <source>USBﾄﾞﾗｲﾌﾞのﾚｺｰﾀﾞｰにはﾏｲｸがないため、ﾀﾞｲﾚｸﾄ録音はできません。</source>
            <comment>62564</comment>
            <translation>A recorder that mounts as a USB drive has no microphone: direct recording is not possible.</translation>
        </message>
        <message>
            <source>USBﾄﾞﾗｲﾌﾞのﾚｺｰﾀﾞｰには時計がないため、日付/時刻は送信できません。</source>
            <comment>62565</comment>
            <translation>A recorder that mounts as a USB drive has no clock: the date and time cannot be sent.</translation>
        </message>
        <message>
            <source>%s (USBﾄﾞﾗｲﾌﾞ)</source>
            <comment>62300</comment>
            <translation>%s (USB drive)</translation>
        </message>
        <message>
            <source>削除できませんでした (%s)</source>
            <comment>62301</comment>
            <translation>could not be deleted (%s)</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰが録音を途中で終えました (%s KB / %s KB)</source>
            <comment>62700</comment>
            <translation>The recorder ended the recording early (%s KB of %s KB)</translation>
        </message>
        <message>
            <source>ﾚｺｰﾀﾞｰが録音の日時または音質を返しませんでした</source>
            <comment>62701</comment>
            <translation>The recorder gave no valid date, time or quality for this recording</translation>
        </message>
        <message>
            <source>転送中にﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰの内容が変わり続けました</source>
            <comment>62702</comment>
            <translation>The recorder's folder kept changing during the transfer</translation>
        </message>
        <message>
            <source>現在ｱｸﾃｨﾌﾞであるﾌｧｲﾙを再生します。</source>
            <comment>32799</comment>
            <translation>Plays the active file.</translation>
        </message>
        <message>
            <source>再生を停止します。</source>
            <comment>32800</comment>
            <translation>Stops playback.</translation>
        </message>
        <message>
            <source>早送りをします。</source>
            <comment>32801</comment>
            <translation>Fast-forwards.</translation>
        </message>
        <message>
            <source>早戻しをします。</source>
            <comment>32802</comment>
            <translation>Rewinds.</translation>
        </message>
        <message>
            <source>選択されているﾌｫﾙﾀﾞｰの頭出し再生をします。
頭出し再生</source>
            <comment>32803</comment>
            <translation>Plays the start of each file in the selected folder.
Cue Play</translation>
        </message>
        <message>
            <source>再生速度を5%下げます。音の高さは変わりません。
再生速度を下げる</source>
            <comment>62001</comment>
            <translation>Lowers the playing speed by 5%. The pitch stays the same.
Slower</translation>
        </message>
        <message>
            <source>再生速度を5%上げます。音の高さは変わりません。
再生速度を上げる</source>
            <comment>62002</comment>
            <translation>Raises the playing speed by 5%. The pitch stays the same.
Faster</translation>
        </message>
        <message>
            <source>再生速度を標準 (100%) に戻します。
標準の再生速度</source>
            <comment>62003</comment>
            <translation>Returns to the normal playing speed (100%).
Normal Speed</translation>
        </message>
        <message>
            <source>録音ｳｲﾝﾄﾞｳを開きます。
PCにﾀﾞｲﾚｸﾄ録音</source>
            <comment>32816</comment>
            <translation>Opens the recording window.
Record Directly to PC</translation>
        </message>
        <message>
            <source>Voxtideを終了します。
終了</source>
            <comment>57665</comment>
            <translation>Quits Voxtide.
Exit</translation>
        </message>
        <message>
            <source>選択されているﾌｧｲﾙをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰします。</source>
            <comment>57634</comment>
            <translation>Copies the selected files to the clipboard.</translation>
        </message>
        <message>
            <source>選択されているﾌｧｲﾙをﾍﾟｰｽﾄします。</source>
            <comment>57637</comment>
            <translation>Pastes the files from the clipboard.</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの名前を変更します。</source>
            <comment>32932</comment>
            <translation>Renames the file.</translation>
        </message>
        <message>
            <source>全てのﾌｧｲﾙを選択します。</source>
            <comment>57642</comment>
            <translation>Selects all files.</translation>
        </message>
        <message>
            <source>選択されているﾌｧｲﾙを削除します。
削除</source>
            <comment>57632</comment>
            <translation>Deletes the selected files.
Delete</translation>
        </message>
        <message>
            <source>選択されているﾌｧｲﾙを別のﾌｫﾙﾀﾞｰへ移動します。</source>
            <comment>32779</comment>
            <translation>Moves the selected files to another folder.</translation>
        </message>
        <message>
            <source>音声ﾌｫﾙﾀﾞｰ一覧に新しいﾌｫﾙﾀﾞｰを作ります。</source>
            <comment>32921</comment>
            <translation>Creates a new folder among the voice folders.</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰの名前を変更します。</source>
            <comment>32774</comment>
            <translation>Renames the folder.</translation>
        </message>
        <message>
            <source>選択ﾌｫﾙﾀﾞｰを削除します。</source>
            <comment>32922</comment>
            <translation>Deletes the selected folder.</translation>
        </message>
        <message>
            <source>ﾂｰﾙ ﾊﾞｰの 表示/非表示。
ﾂｰﾙ ﾊﾞｰの表示切り替え</source>
            <comment>59392</comment>
            <translation>Shows or hides the toolbar.
Toggle Toolbar</translation>
        </message>
        <message>
            <source>ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示。
ｽﾃｰﾀｽ ﾊﾞｰの表示切り替え</source>
            <comment>59393</comment>
            <translation>Shows or hides the status bar.
Toggle Status Bar</translation>
        </message>
        <message>
            <source>再生ｺﾝﾄﾛｰﾗの表示/非表示。
再生ｺﾝﾄﾛｰﾗの表示切り替え</source>
            <comment>32781</comment>
            <translation>Shows or hides the play controls.
Toggle Play Controls</translation>
        </message>
        <message>
            <source>最新の情報に更新します。</source>
            <comment>32786</comment>
            <translation>Refreshes the view.</translation>
        </message>
        <message>
            <source>A ﾌｫﾙﾀﾞｰ のﾌｧｲﾙを転送します。
A ﾌｫﾙﾀﾞｰ を転送</source>
            <comment>32789</comment>
            <translation>Transfers the files of folder A.
Transfer Folder A</translation>
        </message>
        <message>
            <source>B ﾌｫﾙﾀﾞｰ のﾌｧｲﾙを転送します。
B ﾌｫﾙﾀﾞｰ を転送</source>
            <comment>32790</comment>
            <translation>Transfers the files of folder B.
Transfer Folder B</translation>
        </message>
        <message>
            <source>ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰのﾌｧｲﾙを転送します。
ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰを転送</source>
            <comment>32791</comment>
            <translation>Transfers the files of the schedule folder.
Transfer Schedule Folder</translation>
        </message>
        <message>
            <source>全てのﾌｧｲﾙを転送します。
全てのﾌｫﾙﾀﾞｰを転送</source>
            <comment>32845</comment>
            <translation>Transfers all files.
Transfer All Folders</translation>
        </message>
        <message>
            <source>ﾊﾟｿｺﾝの日付/時間をﾚｺｰﾀﾞｰに送信します。
日付/時間の送信</source>
            <comment>32798</comment>
            <translation>Sends the PC's date and time to the recorder.
Send Date/Time</translation>
        </message>
        <message>
            <source>転送のｵﾌﾟｼｮﾝを設定します。</source>
            <comment>32808</comment>
            <translation>Sets the transfer options.</translation>
        </message>
        <message>
            <source>ｵﾝﾗｲﾝﾍﾙﾌﾟを開きます。</source>
            <comment>57667</comment>
            <translation>Opens the online help.</translation>
        </message>
        <message>
            <source>ﾊﾞｰｼﾞｮﾝ情報を表示します。</source>
            <comment>57664</comment>
            <translation>Shows the version information.</translation>
        </message>
    </context>
    <context>
        <name>vx.menu</name>
        <message>
            <source>ﾌｧｲﾙ(&amp;F)</source>
            <comment>popup 0</comment>
            <translation>&amp;File</translation>
        </message>
        <message>
            <source>編集(&amp;E)</source>
            <comment>popup 1</comment>
            <translation>&amp;Edit</translation>
        </message>
        <message>
            <source>表示(&amp;V)</source>
            <comment>popup 2</comment>
            <translation>&amp;View</translation>
        </message>
        <message>
            <source>転送(&amp;R)</source>
            <comment>popup 3</comment>
            <translation>T&amp;ransfer</translation>
        </message>
        <message>
            <source>ﾍﾙﾌﾟ(&amp;H)</source>
            <comment>popup 4</comment>
            <translation>&amp;Help</translation>
        </message>
        <message>
            <source>再生(&amp;P)</source>
            <comment>32799</comment>
            <translation>&amp;Play</translation>
        </message>
        <message>
            <source>停止(&amp;S)</source>
            <comment>32800</comment>
            <translation>&amp;Stop</translation>
        </message>
        <message>
            <source>早送り(&amp;F)</source>
            <comment>32801</comment>
            <translation>&amp;Fast Forward</translation>
        </message>
        <message>
            <source>早戻し(&amp;R)</source>
            <comment>32802</comment>
            <translation>&amp;Rewind</translation>
        </message>
        <message>
            <source>頭出し再生(&amp;I)</source>
            <comment>32803</comment>
            <translation>&amp;Cue Play</translation>
        </message>
        <message>
            <source>再生速度を下げる(&amp;L)</source>
            <comment>62001</comment>
            <translation>&amp;Slower</translation>
        </message>
        <message>
            <source>再生速度を上げる(&amp;H)</source>
            <comment>62002</comment>
            <translation>&amp;Faster</translation>
        </message>
        <message>
            <source>標準の再生速度(&amp;N)</source>
            <comment>62003</comment>
            <translation>&amp;Normal Speed</translation>
        </message>
        <message>
            <source>PCにﾀﾞｲﾚｸﾄ録音(&amp;R)</source>
            <comment>32816</comment>
            <translation>&amp;Direct Recording to PC</translation>
        </message>
        <message>
            <source>Voxtideを終了する(&amp;X)</source>
            <comment>57665</comment>
            <translation>E&amp;xit Voxtide</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙのｺﾋﾟｰ(&amp;C)</source>
            <comment>57634</comment>
            <translation>&amp;Copy Files</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの貼り付け(&amp;V)</source>
            <comment>57637</comment>
            <translation>&amp;Paste Files</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの名前を変更(&amp;F)</source>
            <comment>32932</comment>
            <translation>Re&amp;name File</translation>
        </message>
        <message>
            <source>全てのﾌｧｲﾙ選択(&amp;A)</source>
            <comment>57642</comment>
            <translation>Select &amp;All Files</translation>
        </message>
        <message>
            <source>ﾌｧｲﾙの削除(&amp;D)</source>
            <comment>57632</comment>
            <translation>&amp;Delete Files</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰへ移動...(&amp;M)</source>
            <comment>32779</comment>
            <translation>&amp;Move to Folder...</translation>
        </message>
        <message>
            <source>新規ﾌｫﾙﾀﾞｰの作成(&amp;N)</source>
            <comment>32921</comment>
            <translation>&amp;New Folder</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰの名前を変更(&amp;R)</source>
            <comment>32774</comment>
            <translation>&amp;Rename Folder</translation>
        </message>
        <message>
            <source>ﾌｫﾙﾀﾞｰの削除(&amp;E)</source>
            <comment>32922</comment>
            <translation>D&amp;elete Folder</translation>
        </message>
        <message>
            <source>ﾂｰﾙ ﾊﾞｰ(&amp;T)</source>
            <comment>59392</comment>
            <translation>&amp;Toolbar</translation>
        </message>
        <message>
            <source>ｽﾃｰﾀｽ ﾊﾞｰ(&amp;S)</source>
            <comment>59393</comment>
            <translation>&amp;Status Bar</translation>
        </message>
        <message>
            <source>再生ｺﾝﾄﾛｰﾗ(&amp;P)</source>
            <comment>32781</comment>
            <translation>&amp;Play Controls</translation>
        </message>
        <message>
            <source>最新の情報に更新(&amp;R)</source>
            <comment>32786</comment>
            <translation>&amp;Refresh</translation>
        </message>
        <message>
            <source>&amp;A ﾌｫﾙﾀﾞｰ を転送</source>
            <comment>32789</comment>
            <translation>Transfer Folder &amp;A</translation>
        </message>
        <message>
            <source>&amp;B ﾌｫﾙﾀﾞｰ を転送</source>
            <comment>32790</comment>
            <translation>Transfer Folder &amp;B</translation>
        </message>
        <message>
            <source>ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰ を転送(&amp;S)</source>
            <comment>32791</comment>
            <translation>Transfer &amp;Schedule Folder</translation>
        </message>
        <message>
            <source>全てのﾌｫﾙﾀﾞｰを転送(&amp;M)</source>
            <comment>32845</comment>
            <translation>Transfer All &amp;Folders</translation>
        </message>
        <message>
            <source>日付/時刻の送信...(&amp;T)</source>
            <comment>32798</comment>
            <translation>Send &amp;Date/Time...</translation>
        </message>
        <message>
            <source>転送のｵﾌﾟｼｮﾝ...(&amp;O)</source>
            <comment>32808</comment>
            <translation>Transfer &amp;Options...</translation>
        </message>
        <message>
            <source>ﾍﾙﾌﾟを開く(&amp;C)</source>
            <comment>57667</comment>
            <translation>&amp;Help Contents</translation>
        </message>
        <message>
            <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)</source>
            <comment>57664</comment>
            <translation>&amp;About Voxtide</translation>
        </message>
    </context>
</TS>
