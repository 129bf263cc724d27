import type { ReactNode } from "react";
import { ChipIcon, GearIcon, PaletteIcon, WrenchIcon } from "./SettingsIcons";
import type { SettingsSection } from "./settingsDialogStore";

const entries: { id: SettingsSection; label: string; icon: ReactNode; advancedOnly?: boolean }[] = [
  { id: "general", label: "一般", icon: <GearIcon /> },
  { id: "design", label: "デザイン", icon: <PaletteIcon /> },
  { id: "engine", label: "思考エンジン", icon: <ChipIcon /> },
  { id: "advanced", label: "高度な設定", icon: <WrenchIcon />, advancedOnly: true },
];

export function SettingsNav(props: {
  activeSection: SettingsSection;
  onSectionChange(section: SettingsSection): void;
  advancedMode: boolean;
}) {
  return (
    <nav className="settings-nav" aria-label="設定の項目">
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
