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
import { currentVersionLabel, settingsText } from "../../messages/settingsText";
import { commonText } from "../../messages/commonText";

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
      <SettingsSection heading={settingsText.file}>
        <SettingSwitch
          label={settingsText.autoSave}
          checked={autoSave}
          onChange={(enabled) => void callCommand(() => commands.setAutoSaveEnabled(enabled), "Failed to set auto save")}
        />
        <SettingsNote>{settingsText.autoSaveNote}</SettingsNote>
      </SettingsSection>
      <SettingsSection heading={settingsText.reviewAndAnalysis}>
        <SettingSwitch
          label={settingsText.confirmOverwrite}
          checked={confirmOverwrite}
          onChange={(enabled) =>
            void callCommand(() => commands.setConfirmAnalysisOverwrite(enabled), "Failed to set confirm analysis overwrite")
          }
        />
        <SettingsNote>{settingsText.confirmOverwriteNote}</SettingsNote>
      </SettingsSection>
      <SettingsSection heading={settingsText.update}>
        <SettingsRow label={currentVersionLabel(version ?? "-")}>
          <button
            type="button"
            className="btn btn-outline btn-xs"
            disabled={phase !== "idle" && phase !== "available"}
            onClick={() => void checkForUpdate({ silent: false })}
          >
            {phase === "checking" ? settingsText.checking : settingsText.checkUpdate}
          </button>
        </SettingsRow>
        <SettingsNote>{settingsText.checkUpdateNote}</SettingsNote>
      </SettingsSection>
      <SettingsSection heading={settingsText.other}>
        <SettingSwitch
          label={settingsText.showAdvanced}
          checked={advancedMode}
          onChange={(enabled) => void callCommand(() => commands.setAdvancedMode(enabled), "Failed to set advanced mode")}
        />
        <SettingsNote>{settingsText.showAdvancedNote}</SettingsNote>
        <SettingsRow label={settingsText.reset} className="second">
          <button type="button" className="btn btn-outline btn-xs" onClick={() => setResetOpen(true)}>
            {settingsText.reset}
          </button>
        </SettingsRow>
        <SettingsNote>{settingsText.resetNote}</SettingsNote>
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
      title={settingsText.reset}
      onClose={onClose}
      testId="reset-settings-dialog"
      footer={
        <>
          <DialogButton onClick={onClose} autoFocus>
            {commonText.cancel}
          </DialogButton>
          <DialogButton variant="destructive" onClick={confirm}>
            {settingsText.reset}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">{settingsText.resetDescription}</div>
      <label className="settings-check">
        <input
          type="checkbox"
          className="checkbox"
          checked={includeProfiles}
          onChange={(event) => setIncludeProfiles(event.target.checked)}
        />
        {settingsText.resetProfilesToo}
      </label>
    </Dialog>
  );
}
