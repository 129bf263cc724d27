import type { EngineProfileEntry } from "../../generated/commands";
import { fetchedInfo } from "./engineProfileRules";

const REINSTALL_TEXT = "Tavum Engine v1 を読み込めませんでした。アプリの再インストールをお試しください";

// What is known of the selected profile's engine: its name and author, or why they are not known.
export function EngineInfoStatus({ profile, onRetry }: { profile: EngineProfileEntry; onRetry(): void }) {
  const retry = (
    <button type="button" className="btn btn-outline btn-xs" onClick={onRetry}>
      再取得
    </button>
  );
  const fetched = fetchedInfo(profile.info);
  if (fetched) {
    return (
      <dl className="engine-info" data-testid="engine-info">
        <div>
          <dt>エンジン名</dt>
          <dd>{fetched.engine_name}</dd>
        </div>
        {fetched.author ? (
          <div>
            <dt>作者</dt>
            <dd>{fetched.author}</dd>
          </div>
        ) : null}
      </dl>
    );
  }
  if (profile.info === "PathNotSet") {
    return profile.builtin ? (
      <p className="engine-fetch-status settings-error" data-testid="engine-info">{REINSTALL_TEXT}</p>
    ) : (
      <p className="engine-fetch-status settings-note" data-testid="engine-info">実行ファイルを選択してください</p>
    );
  }
  if (profile.info === "FailedToFetch") {
    return (
      <div className="engine-fetch-status failed" data-testid="engine-info">
        <p className="settings-error">{profile.builtin ? REINSTALL_TEXT : "エンジン情報の取得に失敗しました"}</p>
        {retry}
      </div>
    );
  }
  return (
    <p className="engine-fetch-status settings-note" data-testid="engine-info">エンジン情報を取得中...</p>
  );
}
