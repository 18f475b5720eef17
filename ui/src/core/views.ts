import type { ComponentType } from 'preact';
import type { IconComponent } from '../icons';
import type { AppContext } from './context';
import type { ViewId } from '../state/types';

/**
 * A view of the main window as a feature declares it. The sidebar, the content area and the
 * navigation read only this table, so a feature joins by adding its row in `registry.ts`.
 */
export interface ViewDefinition {
  id: ViewId;
  label: string;
  icon: IconComponent;
  group: 'upper' | 'lower';
  component: ComponentType;
  /** number shown as the sidebar badge (hidden unless above zero) */
  badge?(app: AppContext): number;
  /** what pressing the sidebar entry does besides opening the view */
  onNavigate?(app: AppContext): void;
  onEnter?(app: AppContext): void;
  onLeave?(app: AppContext): void;
  /** the settings view is narrower than the others */
  maxWidth?: number;
}

/** Work a feature starts once the main window is shown; returns its clean-up. */
export type StartupTask = (app: AppContext) => (() => void) | void;
