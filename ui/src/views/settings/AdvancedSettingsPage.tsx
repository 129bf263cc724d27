import { useId, useRef, useState } from "react";
import { useStore } from "zustand";
import { commands, type AppLogLevel } from "../../generated/commands";
import { errorText, log } from "../../log";
import { appStore } from "../../store/appStore";
import { toastCatalog } from "../../toast/catalog";
import { Dialog, DialogButton } from "../common/Dialog";
import { BugReportContents } from "./BugReportContents";
import { SettingsNote, SettingsRow, SettingsSection } from "./SettingsControls";
import {
  DEFAULT_THRESHOLDS,
  DEFAULT_WIN_RATE_CONSTANT,
  checkThresholds,
  parseWinRateConstant,
  thresholdsAtDefault,
  type ThresholdTexts,
} from "./settingsValues";
import { ThresholdField } from "./ThresholdField";
import { callCommand } from "../../services/commandCall";
import { settingsText, sigmoidNote } from "../../messages/settingsText";
import { commonText } from "../../messages/commonText";

// The advanced page: the log level, the evaluation thresholds, the win-rate constant and the copy
// of the bug-report data. The field texts start from the store when the page is shown and are the
// page's own from then on.

const logLevels: AppLogLevel[] = ["Error", "Warn", "Info", "Debug", "Trace"];

const thresholdRows: { key: keyof ThresholdTexts; label: string; description: string }[] = [
  { key: "even", label: settingsText.evenBound, description: settingsText.evenBoundNote },
  { key: "advantage", label: settingsText.advantageBound, description: settingsText.advantageBoundNote },
  { key: "superior", label: settingsText.superiorBound, description: settingsText.superiorBoundNote },
];

const defaultTexts: ThresholdTexts = {
  even: String(DEFAULT_THRESHOLDS.even),
  advantage: String(DEFAULT_THRESHOLDS.advantage),
  superior: String(DEFAULT_THRESHOLDS.superior),
};

export function AdvancedSettingsPage() {
  const logLevel = useStore(appStore, (s) => s.snapshot?.advanced_settings?.log_level ?? "Info");
  const [texts, setTexts] = useState<ThresholdTexts>(() => {
    const stored = appStore.getState().snapshot?.advanced_settings;
    return {
      even: String(stored?.threshold_even ?? DEFAULT_THRESHOLDS.even),
      advantage: String(stored?.threshold_advantage ?? DEFAULT_THRESHOLDS.advantage),
      superior: String(stored?.threshold_superior ?? DEFAULT_THRESHOLDS.superior),
    };
  });
  const [constantText, setConstantText] = useState(() =>
    String(appStore.getState().snapshot?.advanced_settings?.win_rate_constant ?? DEFAULT_WIN_RATE_CONSTANT),
  );
  const [copyOpen, setCopyOpen] = useState(false);
  const levelId = useId();
  const constantId = useId();
  const fieldIds = { even: useId(), advantage: useId(), superior: useId() };

  const thresholds = checkThresholds(texts);
  const constant = parseWinRateConstant(constantText);
  // The latest texts, for a blur that comes before the next render.
  const latestTexts = useRef(texts);
  latestTexts.current = texts;

  const commitThresholds = () => {
    const { valid } = checkThresholds(latestTexts.current);
    if (!valid) return;
    const { even, advantage, superior } = valid;
    void callCommand(() => commands.setEvaluationThresholds(even, advantage, superior), "Failed to set evaluation thresholds");
  };
  const resetThresholds = async () => {
    await callCommand(() => commands.resetEvaluationThresholds(), "Failed to reset evaluation thresholds");
    setTexts(defaultTexts);
  };
  const commitConstant = (text: string) => {
    const value = parseWinRateConstant(text);
    if (value === null) return;
    void callCommand(() => commands.setWinRateConstant(value), "Failed to set win rate constant");
  };
  const resetConstant = async () => {
    await callCommand(() => commands.resetWinRateConstant(), "Failed to reset win rate constant");
    setConstantText(String(DEFAULT_WIN_RATE_CONSTANT));
  };
  const copyBugReport = async () => {
    setCopyOpen(false);
    try {
      const result = await commands.copyBugReportToClipboard(null);
      if (result.status === "ok") return toastCatalog.bugReport.copied();
      log.error(`Failed to copy bug report: ${JSON.stringify(result.error)}`);
    } catch (error) {
      log.error(`Failed to copy bug report: ${errorText(error)}`);
    }
    toastCatalog.bugReport.copyFailed();
  };

  return (
    <div className="settings-page spaced">
      <SettingsSection heading={settingsText.log}>
        <SettingsRow label={settingsText.logLevel} labelFor={levelId}>
          <select
            id={levelId}
            className="select-trigger settings-select"
            style={{ width: 112 }}
            value={logLevel}
            onChange={(event) =>
              void callCommand(() => commands.setLogLevel(event.target.value as AppLogLevel), "Failed to set log level")
            }
          >
            {logLevels.map((level) => (
              <option key={level} value={level}>
                {level}
              </option>
            ))}
          </select>
        </SettingsRow>
        <SettingsNote>{settingsText.logLevelNote}</SettingsNote>
      </SettingsSection>
      <SettingsSection
        heading={settingsText.thresholds}
        loose
        action={
          <button
            type="button"
            className="btn btn-ghost btn-xs"
            disabled={thresholdsAtDefault(texts)}
            onClick={() => void resetThresholds()}
            data-testid="reset-thresholds"
          >
            {settingsText.restoreDefault}
          </button>
        }
      >
        {thresholdRows.map((row) => (
          <ThresholdField
            key={row.key}
            id={fieldIds[row.key]}
            label={row.label}
            description={row.description}
            value={texts[row.key]}
            hasError={thresholds.errors[row.key]}
            onChange={(text) => {
              latestTexts.current = { ...latestTexts.current, [row.key]: text };
              setTexts(latestTexts.current);
            }}
            onBlur={commitThresholds}
          />
        ))}
        {thresholds.message && (
          <p className="settings-error" role="alert">
            {thresholds.message}
          </p>
        )}
      </SettingsSection>
      <SettingsSection
        heading={settingsText.winRate}
        action={
          <button
            type="button"
            className="btn btn-ghost btn-xs"
            disabled={constantText === String(DEFAULT_WIN_RATE_CONSTANT)}
            onClick={() => void resetConstant()}
            data-testid="reset-win-rate-constant"
          >
            {settingsText.restoreDefault}
          </button>
        }
      >
        <SettingsRow label={settingsText.sigmoidConstant} labelFor={constantId}>
          <input
            id={constantId}
            type="number"
            step="any"
            className="input settings-number"
            value={constantText}
            aria-invalid={constant === null ? "true" : undefined}
            onChange={(event) => setConstantText(event.target.value)}
            onBlur={(event) => commitConstant(event.currentTarget.value)}
          />
        </SettingsRow>
        <SettingsNote>
          {sigmoidNote(DEFAULT_WIN_RATE_CONSTANT)}
        </SettingsNote>
      </SettingsSection>
      <SettingsSection heading={settingsText.bugReport}>
        <SettingsRow label={settingsText.copyBugReport}>
          <button type="button" className="btn btn-outline btn-xs" onClick={() => setCopyOpen(true)}>
            {settingsText.copy}
          </button>
        </SettingsRow>
        <SettingsNote>{settingsText.copyBugReportNote}</SettingsNote>
      </SettingsSection>
      <Dialog
        open={copyOpen}
        title={settingsText.copyBugReport}
        onClose={() => setCopyOpen(false)}
        testId="bug-report-copy-dialog"
        footer={
          <>
            <DialogButton onClick={() => setCopyOpen(false)}>{commonText.cancel}</DialogButton>
            <DialogButton variant="filled" onClick={() => void copyBugReport()} autoFocus>
              {settingsText.copy}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{settingsText.copyBugReportDescription}</div>
        <BugReportContents />
      </Dialog>
    </div>
  );
}
