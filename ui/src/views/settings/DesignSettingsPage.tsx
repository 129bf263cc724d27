import { useId, useState } from "react";
import { useStore } from "zustand";
import { commands, type ArrowDisplayMode, type CommandResult } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { LevelSlider } from "./LevelSlider";
import { SettingSwitch, SettingsNote, SettingsRow, SettingsSection } from "./SettingsControls";
import { MAX_ANIMATION_DURATION, MIN_ANIMATION_DURATION, parseAnimationDuration } from "./settingsValues";
import { callCommand } from "../../services/commandCall";
import { settingsText } from "../../messages/settingsText";

// The design page: the colour depth of the built-in pictures, the board numbers, the win-rate bar,
// the arrows, the piece-sound volume and the animation. Failures are only logged; the controls go
// on showing the stored values.

const arrowModes: { value: ArrowDisplayMode; label: string }[] = [
  { value: "Off", label: settingsText.arrowsOff },
  { value: "PrimaryOnly", label: settingsText.arrowsBestOnly },
  { value: "All", label: settingsText.arrowsAll },
];

type Send = () => Promise<CommandResult<unknown, unknown>>;
const send = (command: Send, failure: string) => void callCommand(command, failure);

export function DesignSettingsPage() {
  const design = useStore(appStore, (s) => s.snapshot?.board_design);
  const display = useStore(appStore, (s) => s.snapshot?.display_settings);
  const arrowId = useId();
  if (!design?.builtin_levels) return <p className="settings-loading">{settingsText.loading}</p>;
  const levels = design.builtin_levels;

  return (
    <div className="settings-page">
      <SettingsSection heading={settingsText.shades}>
        <LevelSlider
          label={settingsText.board}
          value={levels.board_level ?? 0}
          onCommit={(level) => send(() => commands.setBoardLevel(level), "Failed to set board level")}
        />
        <LevelSlider
          label={settingsText.piece}
          value={levels.piece_level ?? 5}
          onCommit={(level) => send(() => commands.setPieceLevel(level), "Failed to set piece level")}
        />
        <LevelSlider
          label={settingsText.stand}
          value={levels.stand_level ?? 0}
          onCommit={(level) => send(() => commands.setStandLevel(level), "Failed to set stand level")}
        />
        <LevelSlider
          label={settingsText.box}
          value={levels.box_level ?? 0}
          onCommit={(level) => send(() => commands.setBoxLevel(level), "Failed to set box level")}
        />
      </SettingsSection>
      <SettingsSection heading={settingsText.boardDisplay}>
        <SettingSwitch
          label={settingsText.showBoardNumbers}
          checked={design.show_board_numbers ?? true}
          onChange={(show) => send(() => commands.setShowBoardNumbers(show), "Failed to set show board numbers")}
        />
      </SettingsSection>
      <SettingsSection heading={settingsText.winRateDisplay} loose>
        <SettingSwitch
          label={settingsText.showWinRateBar}
          checked={design.show_win_rate_bar ?? true}
          onChange={(show) => send(() => commands.setShowWinRateBar(show), "Failed to set win rate bar visibility")}
        />
      </SettingsSection>
      <SettingsSection heading={settingsText.arrows} loose>
        <SettingsRow label={settingsText.arrows} labelFor={arrowId}>
          <select
            id={arrowId}
            className="select-trigger settings-select"
            style={{ width: 160, height: 32 }}
            value={design.arrow?.display_mode ?? "All"}
            onChange={(event) => {
              const mode = event.target.value as ArrowDisplayMode;
              send(() => commands.setArrowDisplayMode(mode), "Failed to set arrow display mode");
            }}
          >
            {arrowModes.map((mode) => (
              <option key={mode.value} value={mode.value}>
                {mode.label}
              </option>
            ))}
          </select>
        </SettingsRow>
      </SettingsSection>
      <SettingsSection heading={settingsText.pieceSound}>
        <LevelSlider
          label={settingsText.volume}
          value={display?.piece_sound_volume ?? 5}
          onCommit={(volume) => send(() => commands.setPieceSoundVolume(volume), "Failed to set piece sound volume")}
        />
        <SettingsNote>{settingsText.silentNote}</SettingsNote>
      </SettingsSection>
      <SettingsSection heading={settingsText.animation}>
        <SettingSwitch
          label={settingsText.animationEnabled}
          checked={display?.animation_enabled ?? true}
          onChange={(enabled) => send(() => commands.setGlobalAnimationEnabled(enabled), "Failed to set animation enabled")}
        />
        <DurationRow duration={display?.animation_duration ?? 0.15} disabled={!(display?.animation_enabled ?? true)} />
      </SettingsSection>
    </div>
  );
}

// The animation duration: the typed text while typing, else the stored value. Leaving the field or
// Enter sends what it shows, held to 0.01-1 s; a text that is no number sends nothing. What was sent
// stays shown until the stored value moves (or the command fails): falling back to the old value in
// between would make the field jump twice, and a jump while the user selects its text to type over it
// would put the new text after the old.
function DurationRow({ duration, disabled }: { duration: number; disabled: boolean }) {
  const [draft, setDraft] = useState<string | null>(null);
  const [sent, setSent] = useState<{ text: string; over: number } | null>(null);
  const id = useId();
  const shown = draft ?? (sent !== null && sent.over === duration ? sent.text : String(duration));
  // The field's own text, so a blur that comes before the next render still sends what was typed.
  const commit = (text: string) => {
    setDraft(null);
    const value = parseAnimationDuration(text);
    if (value === null) return;
    const mark = { text: String(value), over: duration };
    setSent(mark);
    void callCommand(() => commands.setAnimationDuration(value), "Failed to set animation duration").then((called) => {
      if (!called.ok) setSent((current) => (current === mark ? null : current));
    });
  };
  return (
    <SettingsRow label={settingsText.animationSeconds} labelFor={id}>
      <input
        id={id}
        type="number"
        min={MIN_ANIMATION_DURATION}
        max={MAX_ANIMATION_DURATION}
        step={0.01}
        className="input settings-number"
        style={{ width: 80 }}
        value={shown}
        disabled={disabled}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={(event) => commit(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) {
            event.preventDefault();
            commit(event.currentTarget.value);
          }
        }}
      />
    </SettingsRow>
  );
}
