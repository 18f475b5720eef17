import type { IconComponent } from '../icons';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';

/** A view whose feature is still to come: its header and an empty state. */
export function placeholderView(eyebrow: string, title: string, icon: IconComponent, emptyTitle: string, emptyText: string) {
  return function Placeholder() {
    return (
      <div>
        <PageHeader eyebrow={eyebrow} title={title} />
        <EmptyState icon={icon} title={emptyTitle} text={emptyText} />
      </div>
    );
  };
}
