import { type ReactNode, useEffect, useId, useMemo, useState } from "react";
import { useStore } from "zustand";
import { fileActions } from "../../files/instances";
import { commands, type EngineProfileEntry } from "../../generated/commands";
import { errorText, log } from "../../log";
import { EngineStatusIndicator } from "../../messages/EngineStatusIndicator";
import { engineStatusText } from "../../messages/errorText";
import { appStore } from "../../store/appStore";
import { selectBoard } from "../../store/selectors";
import { DialogHeader } from "../common/Dialog";
import { Modal } from "../common/Modal";
import {
  buildGameConfig,
  byoyomiOptions,
  canStartGame,
  defaultChoices,
  expiryOptions,
  handicapOptions,
  impasseOptions,
  incrementOptions,
  loadPonder,
  loadTimeSettings,
  mainTimeOptions,
  missingKingMessage,
  pageStorage,
  profileIdsToCheck,
  savePonder,
  saveTimeSettings,
  sideEngineStatus,
  sideLabels,
  startOptions,
  withDefaultProfiles,
  type GameChoices,
  type Option,
  type PlayerChoice,
  type TimeSettings,
} from "./gameSettings";
import { gameDialogStore } from "../../store/gameStores";
import "./game.css";
import { gameText, sideEngineLabel, sideMainTimeLabel } from "../../messages/gameText";
import { commonText } from "../../messages/commonText";
import { callCommand } from "../../services/commandCall";

// "対局": who plays each side, pondering, the start position, the clocks and the impasse rule, then
// the start of the game. It stays mounted with the title bar, so its choices outlive each opening;
// the time settings and the ponder switch are also kept in the page's storage.

const NO_PROFILES: EngineProfileEntry[] = [];

function Choice<T extends string | number>(props: {
  options: readonly Option<T>[];
  value: T;
  onChange(value: T): void;
  label: string;
  className: string;
  placeholder?: string;
}) {
  const missing = !props.options.some((option) => option.value === props.value);
  return (
    <select
      className={`select-trigger gd-select ${props.className}`}
      aria-label={props.label}
      value={String(props.value)}
      data-placeholder={missing ? "" : undefined}
      onChange={(event) => {
        const picked = props.options.find((option) => String(option.value) === event.target.value);
        if (picked) props.onChange(picked.value);
      }}
    >
      {missing && (
        <option value={String(props.value)} disabled>
          {props.placeholder ?? ""}
        </option>
      )}
      {props.options.map((option) => (
        <option key={String(option.value)} value={String(option.value)}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

function Radio(props: { name: string; checked: boolean; onChange(): void; children: ReactNode }) {
  return (
    <label className="gd-radio">
      <input type="radio" className="radio" name={props.name} checked={props.checked} onChange={props.onChange} />
      <span>{props.children}</span>
    </label>
  );
}

function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="gd-section" data-testid={testId}>
      <h3 className="gd-section-title">{title}</h3>
      {children}
    </section>
  );
}

function PlayerSection(props: {
  side: "black" | "white";
  label: string;
  player: PlayerChoice;
  profile: string;
  profiles: readonly EngineProfileEntry[];
  onPlayer(player: PlayerChoice): void;
  onProfile(name: string): void;
}) {
  const status = sideEngineStatus(props.player, props.profile, props.profiles);
  const problem = status ? engineStatusText(status) : null;
  const names = props.profiles.map((profile) => ({ value: profile.name, label: profile.name }));
  return (
    <Section title={props.label} testId={`gd-${props.side}`}>
      <div className="gd-row">
        <Radio name={`gd-${props.side}-player`} checked={props.player === "human"} onChange={() => props.onPlayer("human")}>
          {gameText.human}
        </Radio>
        <Radio name={`gd-${props.side}-player`} checked={props.player === "engine"} onChange={() => props.onPlayer("engine")}>
          {gameText.engine}
        </Radio>
      </div>
      {props.player === "engine" && (
        <div className="gd-row">
          <Choice
            options={names}
            value={props.profile}
            onChange={props.onProfile}
            label={sideEngineLabel(props.label)}
            className="gd-profile"
            placeholder={gameText.choose}
          />
          {status && <EngineStatusIndicator status={status} />}
        </div>
      )}
      {problem && <p className="gd-problem">{problem}</p>}
    </Section>
  );
}

export function GameDialog() {
  // While the unsaved-changes question of a start is asked, the dialog steps aside for it and
  // comes back when the question is cancelled.
  const asking = useStore(fileActions.state, (s) => s.unsaved !== null);
  const open = useStore(gameDialogStore, (s) => s.open) && !asking;
  const profiles = useStore(appStore, (s) => s.snapshot?.engine_profiles?.profiles ?? NO_PROFILES);
  // Read only while open: the board changes at every step of the record behind the closed dialog.
  const cells = useStore(appStore, (s) => (open ? (selectBoard(s)?.pieces_on_board ?? null) : null));
  const titleId = useId();
  const [choices, setChoices] = useState<GameChoices>(() => {
    const storage = pageStorage();
    return { ...defaultChoices, time: loadTimeSettings(storage), ponder: loadPonder(storage) };
  });
  const [starting, setStarting] = useState(false);
  const close = () => gameDialogStore.getState().hide();

  const profileNames = useMemo(() => profiles.map((profile) => profile.name), [profiles]);
  useEffect(() => setChoices((current) => withDefaultProfiles(current, profileNames)), [profileNames]);

  // Keyed by the ids, not the list: each check changes the list, which must not ask again.
  const idsToCheck = profileIdsToCheck(choices, profiles).join("\n");
  useEffect(() => {
    if (!open || idsToCheck === "") return;
    for (const id of idsToCheck.split("\n"))
      commands.checkEngineProfileInfo(id).catch((error) => log.error(`Failed to check engine profile info: ${errorText(error)}`));
  }, [open, idsToCheck]);

  if (!open) return null;

  const change = (fields: Partial<GameChoices>) => setChoices((current) => ({ ...current, ...fields }));
  const changeTime = (fields: Partial<TimeSettings>) => {
    const time = { ...choices.time, ...fields };
    saveTimeSettings(pageStorage(), time);
    change({ time });
  };
  const changePonder = (ponder: boolean) => {
    savePonder(pageStorage(), ponder);
    change({ ponder });
  };

  const labels = sideLabels(choices.start);
  const anyEngine = choices.blackPlayer === "engine" || choices.whitePlayer === "engine";
  const kingProblem = choices.start === "current" ? missingKingMessage(cells) : null;
  const startable = canStartGame(choices, profiles, cells) && !starting;

  const start = () =>
    void fileActions.guardedExecute(async () => {
      setStarting(true);
      const stored = await callCommand(() => commands.setGameConfig(buildGameConfig(choices, profiles)), "Failed to set game config");
      const started = stored.ok && (await callCommand(() => commands.startSession("Game"), "Failed to start game")).ok;
      setStarting(false);
      if (started) close();
    }, gameText.startGameAction);

  return (
    <Modal onEscape={close} role="alertdialog" labelledBy={titleId} className="dialog-content gd-dialog" testId="game-dialog">
      <DialogHeader titleId={titleId} title={gameText.panel} className="gd-header">
        <p className="sr-only">{gameText.dialogDescription}</p>
      </DialogHeader>
      <div className="gd-body">
        <div className="gd-column">
          <PlayerSection
            side="black"
            label={labels.black}
            player={choices.blackPlayer}
            profile={choices.blackProfile}
            profiles={profiles}
            onPlayer={(blackPlayer) => change({ blackPlayer })}
            onProfile={(blackProfile) => change({ blackProfile })}
          />
          <PlayerSection
            side="white"
            label={labels.white}
            player={choices.whitePlayer}
            profile={choices.whiteProfile}
            profiles={profiles}
            onPlayer={(whitePlayer) => change({ whitePlayer })}
            onProfile={(whiteProfile) => change({ whiteProfile })}
          />
          {anyEngine && profiles.length === 0 && <p className="gd-problem">{gameText.noEngineRegistered}</p>}
          {anyEngine && (
            <Section title={gameText.engineThinking}>
              <label className="gd-radio">
                <input type="checkbox" className="checkbox" checked={choices.ponder} onChange={(event) => changePonder(event.target.checked)} />
                <span>{gameText.ponder}</span>
              </label>
              <p className="gd-help">{gameText.ponderHelp}</p>
            </Section>
          )}
          <Section title={gameText.startPosition} testId="gd-start">
            <div className="gd-choices">
              {startOptions.map((option) => (
                <div key={option.value} className="gd-row">
                  <Radio name="gd-start" checked={choices.start === option.value} onChange={() => change({ start: option.value })}>
                    {option.label}
                  </Radio>
                  {option.value === "handicap" && choices.start === "handicap" && (
                    <Choice options={handicapOptions} value={choices.handicap} onChange={(handicap) => change({ handicap })} label={gameText.handicapKind} className="gd-handicap" />
                  )}
                </div>
              ))}
            </div>
            {kingProblem && <p className="gd-problem">{kingProblem}</p>}
          </Section>
        </div>
        <div className="gd-separator" aria-hidden="true" />
        <div className="gd-column">
          <Section title={gameText.mainTime} testId="gd-time">
            <p className="gd-caption">{gameText.initialMainTime}</p>
            {(
              [
                ["blackMainTimeMinutes", labels.black],
                ["whiteMainTimeMinutes", labels.white],
              ] as const
            ).map(([key, label]) => (
              <div key={key} className="gd-row gd-time-row">
                <span className="gd-time-label">{label}</span>
                <Choice options={mainTimeOptions} value={choices.time[key]} onChange={(minutes) => changeTime({ [key]: minutes })} label={sideMainTimeLabel(label)} className="gd-main-time" />
              </div>
            ))}
            <p className="gd-caption">{gameText.timeRule}</p>
            <div className="gd-choices">
              {expiryOptions.map((option) => (
                <div key={option.value} className="gd-row">
                  <Radio name="gd-expiry" checked={choices.time.expiryMode === option.value} onChange={() => changeTime({ expiryMode: option.value })}>
                    {option.label}
                  </Radio>
                  {option.value === "byoyomi" && choices.time.expiryMode === "byoyomi" && (
                    <Choice options={byoyomiOptions} value={choices.time.byoyomiSeconds} onChange={(byoyomiSeconds) => changeTime({ byoyomiSeconds })} label={gameText.byoyomi} className="gd-seconds" />
                  )}
                  {option.value === "fischer" && choices.time.expiryMode === "fischer" && (
                    <Choice options={incrementOptions} value={choices.time.incrementSeconds} onChange={(incrementSeconds) => changeTime({ incrementSeconds })} label={gameText.increment} className="gd-seconds" />
                  )}
                </div>
              ))}
            </div>
            <p className="gd-help" data-testid="gd-margin-note">{gameText.timeUpMarginNote}</p>
          </Section>
          <Section title={gameText.impasseRule}>
            <Choice options={impasseOptions} value={choices.impasseRule} onChange={(impasseRule) => change({ impasseRule })} label={gameText.impasseRule} className="gd-impasse" />
          </Section>
        </div>
      </div>
      <div className="gd-footer">
        <button type="button" className="btn btn-outline" onClick={close}>
          {commonText.cancel}
        </button>
        <button type="button" className="btn btn-default" disabled={!startable} onClick={start}>
          {gameText.startGame}
        </button>
      </div>
    </Modal>
  );
}
