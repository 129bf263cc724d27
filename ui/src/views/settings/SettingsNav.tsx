import type { ReactNode } from "react";
import { ChipIcon, GearIcon, PaletteIcon, WrenchIcon } from "./SettingsIcons";
import type { SettingsSection } from "../../store/settingsDialogStore";
import { settingsText } from "../../messages/settingsText";

const entries: { id: SettingsSection; label: string; icon: ReactNode; advancedOnly?: boolean }[] = [
  { id: "general", label: settingsText.general, icon: <GearIcon /> },
  { id: "design", label: settingsText.design, icon: <PaletteIcon /> },
  { id: "engine", label: settingsText.engines, icon: <ChipIcon /> },
  { id: "advanced", label: settingsText.advanced, icon: <WrenchIcon />, advancedOnly: true },
];

export function SettingsNav(props: {
  activeSection: SettingsSection;
  onSectionChange(section: SettingsSection): void;
  advancedMode: boolean;
}) {
  return (
    <nav className="settings-nav" aria-label={settingsText.sections}>
      {entries
        .filter((entry) => !entry.advancedOnly || props.advancedMode)
        .map((entry) => (
          <button
            key={entry.id}
            type="button"
            className="settings-nav-entry"
            aria-current={entry.id === props.activeSection ? "page" : undefined}
            onClick={() => props.onSectionChange(entry.id)}
          >
            {entry.icon}
            {entry.label}
          </button>
        ))}
    </nav>
  );
}
