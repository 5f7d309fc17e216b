// An answer on screen: rich text between the fenced blocks, and a card per block whose button
// applies it. Everything the model wrote reaches the page as text nodes, never as markup.
import { Fragment } from "react";
import { describeAppAction } from "../appActions";
import { richParagraphs, splitAnswer, type BlockKind, type Span } from "./answer";

function SpanRun({ spans }: { spans: Span[] }) {
  return (
    <>
      {spans.map((s, i) =>
        s.bold ? <strong key={i}>{s.text}</strong> : <Fragment key={i}>{s.text}</Fragment>,
      )}
    </>
  );
}

export function RichText({ text }: { text: string }) {
  return (
    <div className="rich-text">
      {richParagraphs(text).map((p, i) => {
        if (p.type === "list")
          return (
            <ul key={i}>
              {p.items.map((item, j) => (
                <li key={j} style={item.indent ? { marginLeft: item.indent } : undefined}>
                  <SpanRun spans={item.spans} />
                </li>
              ))}
            </ul>
          );
        const lines = p.lines.map((l, j) => (
          <Fragment key={j}>
            {j > 0 && <br />}
            <SpanRun spans={l} />
          </Fragment>
        ));
        return p.type === "heading" ? <h4 key={i}>{lines}</h4> : <p key={i}>{lines}</p>;
      })}
    </div>
  );
}

export interface BlockApply {
  /** Confirmation texts of applied blocks, by block key. */
  applied: ReadonlyMap<string, string>;
  apply(key: string, kind: BlockKind, body: string): void;
}

const CARD_TITLES = { "map-add": "선택한 주제 아래에 넣기", "map-replace": "맵 전체를 이렇게 정리" };

function CardAction({
  blockKey,
  kind,
  body,
  label,
  primary,
  blocks,
}: {
  blockKey: string;
  kind: BlockKind;
  body: string;
  label: string;
  primary: boolean;
  blocks: BlockApply;
}) {
  const done = blocks.applied.get(blockKey);
  if (done !== undefined) return <div className="answer-card-done">{done}</div>;
  return (
    <button
      type="button"
      className={primary ? "btn primary" : "btn"}
      onClick={() => blocks.apply(blockKey, kind, body)}
    >
      {label}
    </button>
  );
}

/** `messageIndex` names the message for the block keys; without `blocks` the cards have no buttons. */
export function AnswerView({
  text,
  messageIndex,
  blocks,
}: {
  text: string;
  messageIndex: number;
  blocks?: BlockApply;
}) {
  return (
    <div className="answer">
      {splitAnswer(text).map((part, i) => {
        const key = `${messageIndex}:${i}`;
        switch (part.type) {
          case "text":
            return <RichText key={key} text={part.text} />;
          case "code":
            return (
              <pre key={key} className="answer-code">
                {part.body}
              </pre>
            );
          case "app-action":
            return (
              <div key={key} className="answer-card" data-kind="app-action">
                <div className="answer-card-title">실행할 작업</div>
                {part.actions ? (
                  <ol>
                    {part.actions.map((a, j) => (
                      <li key={j}>{describeAppAction(a)}</li>
                    ))}
                  </ol>
                ) : (
                  <pre className="answer-code">{part.body.trim()}</pre>
                )}
                {blocks && part.actions && (
                  <CardAction
                    blockKey={key}
                    kind="app-action"
                    body={JSON.stringify(part.actions)}
                    label="실행"
                    primary
                    blocks={blocks}
                  />
                )}
              </div>
            );
          default:
            return (
              <div key={key} className="answer-card" data-kind={part.type}>
                <div className="answer-card-title">{CARD_TITLES[part.type]}</div>
                <pre className="answer-code">{part.body.trim()}</pre>
                {blocks && (
                  <CardAction
                    blockKey={key}
                    kind={part.type}
                    body={part.body}
                    label={part.type === "map-add" ? "맵에 넣기" : "맵 바꾸기"}
                    primary={part.type === "map-add"}
                    blocks={blocks}
                  />
                )}
              </div>
            );
        }
      })}
    </div>
  );
}
