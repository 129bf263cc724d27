// Filled in by the next commit.
export function DesignSettingsPage() {
  return <p className="settings-loading">読み込み中...</p>;
}
