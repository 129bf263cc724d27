import { type ReactNode, useEffect, useId, useState } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { Modal } from "../common/Modal";
import { AdvancedSettingsPage } from "./AdvancedSettingsPage";
import { DesignSettingsPage } from "./DesignSettingsPage";
import { EngineProfilesPage } from "./EngineProfilesPage";
import { GeneralSettingsPage } from "./GeneralSettingsPage";
import { settingsDialogStore, type SettingsSection } from "../../store/settingsDialogStore";
import { SettingsNav } from "./SettingsNav";
import "./settings.css";
import { callCommand } from "../../services/commandCall";
import { settingsText } from "../../messages/settingsText";
import { commonText } from "../../messages/commonText";

// The settings dialog: the page list and the chosen page. Every control writes through its command
// at once; the pages show what the store holds.

export interface SettingsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  initialSection?: SettingsSection;
}

const pages: Record<SettingsSection, () => ReactNode> = {
  general: () => <GeneralSettingsPage />,
  design: () => <DesignSettingsPage />,
  engine: () => <EngineProfilesPage />,
  advanced: () => <AdvancedSettingsPage />,
};

export function SettingsDialog({ open, onOpenChange, initialSection = "general" }: SettingsDialogProps) {
  const advancedMode = useStore(appStore, (s) => s.snapshot?.advanced_settings?.advanced_mode ?? false);
  const [section, setSection] = useState<SettingsSection>(initialSection);
  const titleId = useId();
  const descriptionId = useId();

  useEffect(() => {
    if (!open) return;
    setSection(initialSection);
    // So that the design settings' file checks are fresh.
    void callCommand(() => commands.refreshBoardDesignValidity(), "Failed to refresh board design validity");
    // Only the opening counts: a later change of the initial page leaves the shown one alone.
  }, [open]);

  // The advanced page leaves with advanced mode, also when a reset of all settings turns it off.
  const shown: SettingsSection = section === "advanced" && !advancedMode ? "general" : section;
  useEffect(() => {
    if (shown !== section) setSection(shown);
  }, [shown, section]);

  if (!open) return null;
  return (
    <Modal onEscape={() => onOpenChange(false)} labelledBy={titleId} describedBy={descriptionId} className="settings-dialog" testId="settings-dialog">
      <div className="settings-header">
        <h2 id={titleId} className="settings-title">{settingsText.title}</h2>
        <p id={descriptionId} className="sr-only">{settingsText.description}</p>
      </div>
      <div className="settings-body">
        <SettingsNav activeSection={shown} onSectionChange={setSection} advancedMode={advancedMode} />
        <div className="settings-content" data-testid={`settings-page-${shown}`} key={shown}>
          {pages[shown]()}
        </div>
      </div>
      <div className="settings-footer">
        <button type="button" className="btn btn-outline btn-sm" onClick={() => onOpenChange(false)}>
          {commonText.close}
        </button>
      </div>
    </Modal>
  );
}

// The dialog as the rest of the window opens it, through `settingsDialogStore`.
export function SettingsDialogHost() {
  const open = useStore(settingsDialogStore, (s) => s.open);
  const initialSection = useStore(settingsDialogStore, (s) => s.initialSection);
  const setOpen = useStore(settingsDialogStore, (s) => s.setOpen);
  return <SettingsDialog open={open} onOpenChange={setOpen} initialSection={initialSection} />;
}
