import { openLink } from "../../shell/opener";
import { PRODUCT_SITE } from "../../site";
import { feedbackText } from "../../messages/feedbackText";

// What the bug-report data holds, as the advanced page, the feedback dialog and the crash screen
// list it before anything is copied or sent.

const PRIVACY_URL = `${PRODUCT_SITE}/privacy/`;

export function BugReportContents() {
  return (
    <div className="bug-report-contents">
      <ul>
        <li>{feedbackText.holdsVersions}</li>
        <li>{feedbackText.holdsSettings}</li>
        <li>{feedbackText.holdsState}</li>
        <li>{feedbackText.holdsLog}</li>
        <li>{feedbackText.holdsCrash}</li>
      </ul>
      <p>
        {feedbackText.privacyBefore}
        <button
          type="button"
          className="link-button"
          onClick={() =>
            void openLink(PRIVACY_URL, "the privacy policy")
          }
        >
          {feedbackText.privacyPolicy}
        </button>
        {feedbackText.privacyAfter}
      </p>
    </div>
  );
}
