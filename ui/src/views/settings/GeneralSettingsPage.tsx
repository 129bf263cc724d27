import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { updaterStore } from "../../store/updaterStore";
import { Dialog, DialogButton } from "../common/Dialog";
import { SettingSwitch, SettingsNote, SettingsRow, SettingsSection } from "./SettingsControls";
import { checkForUpdate } from "./updateCheck";
import { callCommand } from "../../services/commandCall";
import { appVersion } from "../../shell/appInfo";

// The general page: automatic saving, the overwrite question, the version with the update check,
// advanced mode and the reset of all settings.

export function GeneralSettingsPage() {
  const autoSave = useStore(appStore, (s) => s.snapshot?.file?.auto_save_enabled ?? false);
  const confirmOverwrite = useStore(appStore, (s) => s.snapshot?.file?.confirm_analysis_overwrite ?? false);
  const advancedMode = useStore(appStore, (s) => s.snapshot?.advanced_settings?.advanced_mode ?? false);
  const phase = useStore(updaterStore, (s) => s.phase);
  const [version, setVersion] = useState<string | null>(null);
  const [resetOpen, setResetOpen] = useState(false);

  useEffect(() => {
    let live = true;
    appVersion().then(
      (answer) => live && typeof answer === "string" && setVersion(answer),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="settings-page">
      <SettingsSection heading="ファイル">
        <SettingSwitch
          label="自動保存"
          checked={autoSave}
          onChange={(enabled) => void callCommand(() => commands.setAutoSaveEnabled(enabled), "Failed to set auto save")}
        />
        <SettingsNote>変更があると自動的にファイルに保存します（開いているファイルがある場合のみ）</SettingsNote>
      </SettingsSection>
      <SettingsSection heading="検討・解析">
        <SettingSwitch
          label="思考結果の上書き前に確認する"
          checked={confirmOverwrite}
          onChange={(enabled) =>
            void callCommand(() => commands.setConfirmAnalysisOverwrite(enabled), "Failed to set confirm analysis overwrite")
          }
        />
        <SettingsNote>検討や解析の開始時、既存の思考結果を上書きする前に確認ダイアログを表示します</SettingsNote>
      </SettingsSection>
      <SettingsSection heading="アップデート">
        <SettingsRow label={`現在のバージョン: ${version ?? "-"}`}>
          <button
            type="button"
            className="btn btn-outline btn-xs"
            disabled={phase !== "idle" && phase !== "available"}
            onClick={() => void checkForUpdate({ silent: false })}
          >
            {phase === "checking" ? "確認中..." : "アップデートを確認"}
          </button>
        </SettingsRow>
        <SettingsNote>新しいバージョンがあるか確認します</SettingsNote>
      </SettingsSection>
      <SettingsSection heading="その他">
        <SettingSwitch
          label="高度な設定を表示"
          checked={advancedMode}
          onChange={(enabled) => void callCommand(() => commands.setAdvancedMode(enabled), "Failed to set advanced mode")}
        />
        <SettingsNote>ログレベルなどの高度な設定タブを表示します</SettingsNote>
        <SettingsRow label="設定を初期化" className="second">
          <button type="button" className="btn btn-outline btn-xs" onClick={() => setResetOpen(true)}>
            設定を初期化
          </button>
        </SettingsRow>
        <SettingsNote>すべての設定を初期状態に戻します</SettingsNote>
      </SettingsSection>
      <ResetAllSettingsConfirm open={resetOpen} onClose={() => setResetOpen(false)} />
    </div>
  );
}

// Mounted only while open, so the check box starts unticked every time.
function ResetAllSettingsConfirm({ open, onClose }: { open: boolean; onClose(): void }) {
  if (!open) return null;
  return <ResetAllSettingsBody onClose={onClose} />;
}

function ResetAllSettingsBody({ onClose }: { onClose(): void }) {
  const [includeProfiles, setIncludeProfiles] = useState(false);
  const confirm = () => {
    onClose();
    void callCommand(() => commands.resetAllSettings(includeProfiles), "Failed to reset all settings");
  };
  return (
    <Dialog
      open
      title="設定を初期化"
      onClose={onClose}
      testId="reset-settings-dialog"
      footer={
        <>
          <DialogButton onClick={onClose} autoFocus>
            キャンセル
          </DialogButton>
          <DialogButton variant="destructive" onClick={confirm}>
            設定を初期化
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">すべての設定を初期状態に戻します。この操作は元に戻せません。</div>
      <label className="settings-check">
        <input
          type="checkbox"
          className="checkbox"
          checked={includeProfiles}
          onChange={(event) => setIncludeProfiles(event.target.checked)}
        />
        エンジンプロファイルも削除する
      </label>
    </Dialog>
  );
}
