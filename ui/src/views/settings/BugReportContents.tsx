import { openLink } from "../../shell/opener";
import { PRODUCT_SITE } from "../../site";

// What the bug-report data holds, as the advanced page, the feedback dialog and the crash screen
// list it before anything is copied or sent.

const PRIVACY_URL = `${PRODUCT_SITE}/privacy/`;

export function BugReportContents() {
  return (
    <div className="bug-report-contents">
      <ul>
        <li>アプリとOSのバージョン</li>
        <li>アプリの設定（エンジンの場所と設定を含む）</li>
        <li>現在の状態と編集中の棋譜（対局者名・コメント等を含む）</li>
        <li>アプリの動作ログ（開いたファイル名を含む）</li>
        <li>クラッシュ画面からコピーした場合は、エラーの内容と発生箇所</li>
      </ul>
      <p>
        ファイルのパスに含まれるユーザー名は伏せられます。送信される情報の取扱いは
        <button
          type="button"
          className="link-button"
          onClick={() =>
            void openLink(PRIVACY_URL, "the privacy policy")
          }
        >
          プライバシーポリシー
        </button>
        をご覧ください。
      </p>
    </div>
  );
}
