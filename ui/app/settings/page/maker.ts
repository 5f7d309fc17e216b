// Who makes the program, as the settings page credits it.
export const MAKER = {
  name: "브렐로마시 팀",
  url: "https://brellowmarsh.app",
  /** The address as the button shows it. */
  label: "brellowmarsh.app",
};
