// The red bar under the ribbon that holds the last error until the user closes it.
import { Icon } from "./icons";
import { closeError, useToasts } from "./toast";

export function ErrorBar() {
  const { error } = useToasts();
  if (!error) return null;
  return (
    <div className="error-bar" role="alert">
      <Icon name="info" size={16} />
      <span className="error-text">{error}</span>
      <button type="button" className="icon-btn" title="닫기" aria-label="닫기" onClick={closeError}>
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}
