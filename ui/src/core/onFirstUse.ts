/**
 * A value built the first time it is asked for. Locale formatters read their data from ICU when
 * they are built; views the first screen does not show keep theirs out of the start-up.
 */
export function onFirstUse<T>(make: () => T): () => T {
  let value: { made: T } | undefined;
  return () => (value ??= { made: make() }).made;
}
