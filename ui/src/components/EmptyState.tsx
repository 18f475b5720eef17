import { Plus, type IconComponent } from '../icons';
import './EmptyState.css';

export interface EmptyStateProps {
  icon: IconComponent;
  title: string;
  text: string;
  action?: string;
  onClick?(): void;
}

export function EmptyState({ icon: Icon, title, text, action, onClick }: EmptyStateProps) {
  return (
    <div class="empty-state">
      <span class="empty-icon"><Icon size={26} aria-hidden="true" /></span>
      <h2>{title}</h2>
      <p>{text}</p>
      {action && (
        <button type="button" class="btn btn-primary" onClick={onClick}>
          <Plus size={17} aria-hidden="true" />
          {action}
        </button>
      )}
    </div>
  );
}
