import { useEffect, useId, useRef, useState } from "react";
import { commands, type FeedbackKind } from "../../generated/commands";
import { log } from "../../log";
import { toastCatalog } from "../../toast/catalog";
import { BugReportContents } from "../settings/BugReportContents";
import { BugReportPreviewDialog } from "./BugReportPreviewDialog";
import { FeedbackInputField, FeedbackTextareaField, fieldId } from "./FeedbackFields";
import { ChevronRightIcon, InfoIcon, LoaderIcon } from "./FeedbackIcons";
import {
  feedbackLimits,
  feedbackSchema,
  firstFieldInError,
  frequencyOptions,
  initialFeedbackValues,
  toFeedbackInput,
  type FeedbackErrors,
  type FeedbackField,
  type FeedbackFormValues,
  type FeedbackTextField,
} from "./feedbackSchema";
import { feedbackDraftStore } from "../../store/feedbackDraftStore";
import { sendFeedback } from "./sendFeedback";
import { DialogHeader } from "../common/Dialog";
import { Modal } from "../common/Modal";
import "../settings/settings.css";
import "./feedback.css";
import { feedbackText } from "../../messages/feedbackText";
import { commonText } from "../../messages/commonText";

// "ご意見・バグ報告": the kind first, then its form, checked here and sent with `submit_feedback`.
// What was typed stays for the next opening until it is sent (feedbackDraft.ts).

export interface FeedbackDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

export function FeedbackDialog({ open, onOpenChange }: FeedbackDialogProps) {
  if (!open) return null;
  return <FeedbackFrame onClose={() => onOpenChange(false)} />;
}

const kindCards: { kind: FeedbackKind; title: string; note: string }[] = [
  { kind: "Opinion", title: feedbackText.opinion, note: feedbackText.opinionNote },
  { kind: "Bug", title: feedbackText.bug, note: feedbackText.bugNote },
];

function FeedbackFrame({ onClose }: { onClose(): void }) {
  const titleId = useId();
  const descriptionId = useId();
  const [draft] = useState(() => feedbackDraftStore.getState().draft);
  const [step, setStep] = useState<"kind" | "form">(draft?.step ?? "kind");
  const [kind, setKind] = useState<FeedbackKind>(draft?.kind ?? "Opinion");
  const [values, setValues] = useState<FeedbackFormValues>(draft?.values ?? initialFeedbackValues);
  const sent = useRef(false);
  useEffect(() => {
    if (!sent.current) feedbackDraftStore.getState().keep({ step, kind, values });
  }, [step, kind, values]);
  const [errors, setErrors] = useState<FeedbackErrors>({});
  const [attempted, setAttempted] = useState(false);
  const [sending, setSending] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);
  const sendingNow = useRef(false);

  const chooseKind = (chosen: FeedbackKind) => {
    setKind(chosen);
    setValues((current) => ({ ...current, kind: chosen }));
    setErrors({});
    setAttempted(false);
    setStep("form");
  };
  const back = () => {
    setErrors({});
    setAttempted(false);
    setStep("kind");
  };
  // After a failed attempt, a field's message follows its edits.
  const change = (field: FeedbackField, value: string) => {
    const next = { ...values, [field]: value } as FeedbackFormValues;
    setValues(next);
    if (attempted) setErrors((current) => ({ ...current, [field]: feedbackSchema(next)[field] }));
  };
  // What a text field takes from the form: its limit, value and message, and its edits.
  const bound = (field: FeedbackTextField) => ({
    field,
    limit: feedbackLimits[field],
    value: values[field],
    error: errors[field],
    onChange: (value: string) => change(field, value),
  });
  const submit = async () => {
    if (sendingNow.current) return;
    const found = feedbackSchema(values);
    const first = firstFieldInError(kind, found);
    if (first !== undefined || Object.keys(found).length > 0) {
      setErrors(found);
      setAttempted(true);
      if (first) focusField(first, values);
      return;
    }
    sendingNow.current = true;
    setSending(true);
    const accepted = await sendFeedback(toFeedbackInput(values), {
      submit: (input) => commands.submitFeedback(input),
      toasts: toastCatalog,
      log,
    });
    sendingNow.current = false;
    setSending(false);
    if (!accepted) return;
    sent.current = true;
    feedbackDraftStore.getState().clear();
    onClose();
  };

  const title = step === "kind" ? feedbackText.title : kind === "Opinion" ? feedbackText.opinion : feedbackText.bug;
  const description =
    step === "kind" ? feedbackText.chooseKindDescription : kind === "Opinion" ? feedbackText.opinionDescription : feedbackText.bugDescription;

  return (
    <Modal
      onEscape={() => {
        if (!sendingNow.current) onClose();
      }}
      role="alertdialog"
      labelledBy={titleId}
      describedBy={descriptionId}
      className="dialog-content feedback-dialog"
      testId="feedback-dialog"
      data={{ "data-step": step }}
    >
      <DialogHeader titleId={titleId} title={title} className="feedback-header">
        <p id={descriptionId} className="sr-only">
          {description}
        </p>
      </DialogHeader>
      {step === "kind" ? (
        <>
          <div className="feedback-kinds">
            {kindCards.map((card) => (
              <button key={card.kind} type="button" className="feedback-kind-card" onClick={() => chooseKind(card.kind)}>
                <span className="feedback-kind-title">{card.title}</span>
                <span className="feedback-kind-note">{card.note}</span>
              </button>
            ))}
          </div>
          <div className="feedback-footer">
            <button type="button" className="btn btn-outline" onClick={onClose}>
              {commonText.cancel}
            </button>
          </div>
        </>
      ) : (
        <>
          <div className="feedback-scroll">
            <fieldset className="feedback-fields" disabled={sending}>
              {kind === "Opinion" ? (
                <>
                  <FeedbackTextareaField
                    {...bound("detail")}
                    label={feedbackText.detail}
                    minHeight={128}
                    placeholder={feedbackText.detailPlaceholder}
                  />
                  <FeedbackTextareaField
                    {...bound("context")}
                    label={feedbackText.context}
                    minHeight={96}
                    placeholder={feedbackText.contextPlaceholder}
                  />
                </>
              ) : (
                <>
                  <AttachmentNotice onPreview={() => setPreviewOpen(true)} />
                  <FeedbackInputField
                    {...bound("summary")}
                    label={feedbackText.summary}
                    placeholder={feedbackText.summaryPlaceholder}
                  />
                  <FeedbackTextareaField
                    {...bound("steps")}
                    label={feedbackText.steps}
                    minHeight={112}
                    placeholder={"1. ...\n2. ...\n3. ..."}
                  />
                  <FeedbackTextareaField
                    {...bound("expected")}
                    label={feedbackText.expected}
                    minHeight={96}
                    placeholder={feedbackText.expectedPlaceholder}
                  />
                  <FrequencyField value={values.frequency} error={errors.frequency} onChange={(value) => change("frequency", value)} />
                </>
              )}
              <FeedbackInputField
                {...bound("name")}
                label={feedbackText.name}
                placeholder={feedbackText.namePlaceholder}
              />
              <FeedbackInputField
                {...bound("contact")}
                type="email"
                label={feedbackText.contact}
                placeholder="you@example.com"
              />
            </fieldset>
          </div>
          <div className="feedback-footer feedback-footer-split">
            <button type="button" className="btn btn-outline" disabled={sending} onClick={back}>
              {feedbackText.back}
            </button>
            <button type="button" className="btn btn-default" disabled={sending} onClick={() => void submit()}>
              {sending ? (
                <>
                  <LoaderIcon size={16} />
                  {feedbackText.sending}
                </>
              ) : (
                feedbackText.send
              )}
            </button>
          </div>
        </>
      )}
      <BugReportPreviewDialog open={previewOpen} onOpenChange={setPreviewOpen} />
    </Modal>
  );
}

function focusField(field: FeedbackField, values: FeedbackFormValues) {
  const id = field === "frequency" ? `freq-${values.frequency || frequencyOptions[0].value}` : fieldId(field);
  const control = document.getElementById(id);
  // The whole field in view, its label and counter included, not just the control.
  control?.focus({ preventScroll: true });
  control?.closest(".feedback-field")?.scrollIntoView({ block: "nearest" });
}

// What a bug report carries besides the form, and a look at the exact text.
function AttachmentNotice({ onPreview }: { onPreview(): void }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="feedback-notice">
      <p className="feedback-notice-line">
        <InfoIcon size={14} />
        {feedbackText.attachedNote}
      </p>
      <button
        type="button"
        className="feedback-disclosure"
        aria-expanded={open}
        data-open={open ? "" : undefined}
        onClick={() => setOpen(!open)}
      >
        <ChevronRightIcon size={12} />
        {feedbackText.attachedContents}
      </button>
      {open && (
        <div className="feedback-disclosure-body">
          <BugReportContents />
          <button type="button" className="btn btn-outline btn-sm feedback-preview-button" onClick={onPreview}>
            {feedbackText.showSentData}
          </button>
        </div>
      )}
    </div>
  );
}

function FrequencyField({ value, error, onChange }: { value: string; error?: string; onChange(value: string): void }) {
  return (
    <div className="feedback-field" data-field="frequency" role="radiogroup" aria-labelledby="feedback-frequency-label">
      <span id="feedback-frequency-label" className="feedback-label" data-invalid={error ? "" : undefined}>
        {feedbackText.frequency}
      </span>
      <div className="feedback-radios">
        {frequencyOptions.map((option) => (
          <label key={option.value} className="feedback-radio" htmlFor={`freq-${option.value}`}>
            <input
              id={`freq-${option.value}`}
              type="radio"
              className="radio"
              name="frequency"
              value={option.value}
              checked={value === option.value}
              onChange={() => onChange(option.value)}
            />
            {option.label}
          </label>
        ))}
      </div>
      {error && (
        <p className="feedback-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
